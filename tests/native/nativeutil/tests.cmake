vesk_test_sources(native_tests CodecTest.cpp SyncFuncContextTest.cpp AsyncLoaderContextTest.cpp)
vesk_fuzz(z_container fuzz/ZContainerFuzz.cpp fuzz/corpus/z vesk_native)
vesk_fuzz(rqz_container fuzz/RqzContainerFuzz.cpp fuzz/corpus/rqz vesk_native)
vesk_fuzz(jpeg_decoder fuzz/JpegDecoderFuzz.cpp fuzz/corpus/jpeg vesk_native)
