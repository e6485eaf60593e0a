vesk_test_sources(vesk_tests HexGridTest.cpp HexMapDataTest.cpp)
vesk_fuzz(hex_map_reader HexMapFuzz.cpp boards vesk_client)
