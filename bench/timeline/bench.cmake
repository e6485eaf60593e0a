vesk_bench(clip_bench ${CMAKE_CURRENT_LIST_DIR}/ClipBench.cpp)
target_link_libraries(clip_bench PRIVATE vesk_engine)
target_include_directories(clip_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ui)
