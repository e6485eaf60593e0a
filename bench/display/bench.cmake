vesk_bench(juggler_bench ${CMAKE_CURRENT_LIST_DIR}/JugglerBench.cpp)
target_link_libraries(juggler_bench PRIVATE vesk_engine)
target_include_directories(juggler_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui)
