vesk_bench(avatar_load_bench ${CMAKE_CURRENT_LIST_DIR}/AvatarLoadBench.cpp)
target_link_libraries(avatar_load_bench PRIVATE vesk_client vesk_native)
target_include_directories(avatar_load_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ui ${PROJECT_SOURCE_DIR}/tests)
