vesk_test_sources(vesk_tests GameUtilTest.cpp ObjectUtilTest.cpp SequencingTest.cpp StringUtilTest.cpp)
