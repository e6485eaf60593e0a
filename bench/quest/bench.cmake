vesk_bench(hex_map_frame_bench ${CMAKE_CURRENT_LIST_DIR}/HexMapFrameBench.cpp)
target_link_libraries(hex_map_frame_bench PRIVATE vesk_client)
target_include_directories(hex_map_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(hex_map_frame_bench PRIVATE VESK_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
