vesk_bench(chainbattle_hud_bench ${CMAKE_CURRENT_LIST_DIR}/HudFrameBench.cpp)
target_link_libraries(chainbattle_hud_bench PRIVATE vesk_client)
target_include_directories(chainbattle_hud_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
