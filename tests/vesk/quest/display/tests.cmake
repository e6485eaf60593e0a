vesk_test_sources(vesk_tests QuestPartsTest.cpp AreaMapTest.cpp QuestTopMenuTest.cpp)
vesk_test_sources(vesk_tests FormationTest.cpp AssistTest.cpp)
vesk_test_sources(vesk_tests QuestSelectorTest.cpp QuestDetailFinalViewTest.cpp QuestDetailMenuTest.cpp)
# The assist page and the party's panel in the running client need the devserver and the sample content.
vesk_test_sources(e2e_tests AssistPageScreenTest.cpp)
