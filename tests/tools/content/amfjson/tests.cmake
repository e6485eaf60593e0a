vesk_test_sources(content_tests JsonMappingTest.cpp)
vesk_fuzz(json_mapping Fuzz.cpp corpus vesk_content_lib)
