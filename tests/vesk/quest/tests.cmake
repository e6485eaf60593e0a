vesk_test_sources(vesk_tests QuestTest.cpp)
vesk_test_sources(vesk_tests QuestJumpTest.cpp)
