vesk_test_sources(vesk_tests SoundManagerTest.cpp)
vesk_test_sources(vesk_tests NativeFileUtilTest.cpp)
vesk_fuzz(z_reader ZReaderFuzz.cpp ../../../native/nativeutil/fuzz/corpus/z vesk_client)
