vesk_test_sources(vesk_tests GameUtilTest.cpp ObjectUtilTest.cpp SequencingTest.cpp StringUtilTest.cpp)
vesk_test_sources(vesk_tests DeviceUtilTest.cpp AssetUtilTest.cpp)
