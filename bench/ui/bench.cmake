vesk_bench(text_layout_bench ${CMAKE_CURRENT_LIST_DIR}/TextLayoutBench.cpp)
target_link_libraries(text_layout_bench PRIVATE vesk_engine)
target_include_directories(text_layout_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
