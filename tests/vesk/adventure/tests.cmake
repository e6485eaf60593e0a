vesk_test_sources(vesk_tests StoryTest.cpp)
