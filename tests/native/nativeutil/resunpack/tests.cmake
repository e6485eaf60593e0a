vesk_test_sources(native_tests PackReaderTest.cpp ResunpackContextTest.cpp)
vesk_fuzz(pack_reader fuzz/PackReaderFuzz.cpp fuzz/corpus vesk_native)
