vesk_test_sources(vesk_tests TrackerHttpTest.cpp TrackerTest.cpp)
