vesk_test_sources(vesk_tests TrackerTest.cpp)
