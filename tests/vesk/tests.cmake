vesk_test_sources(vesk_tests ConstantsTest.cpp)
