vesk_test_sources(vesk_tests StoryTest.cpp AdventureTest.cpp AdventureGoldenTest.cpp)
