vesk_test_sources(engine_tests CodecTest.cpp)
vesk_fuzz(amf_reader Fuzz.cpp corpus vesk_amf)
