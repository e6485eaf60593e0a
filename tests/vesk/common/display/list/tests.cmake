vesk_test_sources(vesk_tests ListRowsTest.cpp)
