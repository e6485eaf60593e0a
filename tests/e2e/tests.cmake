vesk_test_sources(e2e_tests NetworkE2ETest.cpp)
