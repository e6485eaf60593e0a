vesk_test_sources(vesk_tests AreaMapDataTest.cpp)
vesk_fuzz(area_map_reader AreaMapFuzz.cpp ../../../fixtures/areamap vesk_client)
