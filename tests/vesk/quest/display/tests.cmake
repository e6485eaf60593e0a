vesk_test_sources(vesk_tests QuestPartsTest.cpp AreaMapTest.cpp QuestTopMenuTest.cpp)
vesk_test_sources(vesk_tests FormationTest.cpp AssistTest.cpp)
vesk_test_sources(vesk_tests QuestSelectorTest.cpp)
