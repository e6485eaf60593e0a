vesk_test_sources(vesk_tests HomeTest.cpp)
