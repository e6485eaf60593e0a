vesk_test_sources(data_tests CatalogueTest.cpp MessageCodecTest.cpp)
vesk_fuzz(message_decoder Fuzz.cpp corpus vesk_data)
