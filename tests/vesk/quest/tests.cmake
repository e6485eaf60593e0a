vesk_test_sources(vesk_tests QuestTest.cpp)
