vesk_test_sources(vesk_tests RqzAtlasSourceTest.cpp)
vesk_fuzz(rqz_header RqzHeaderFuzz.cpp ../../../native/nativeutil/fuzz/corpus/rqz vesk_client)
