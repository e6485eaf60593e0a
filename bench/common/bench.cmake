vesk_bench(load_queue_bench ${CMAKE_CURRENT_LIST_DIR}/LoadQueueBench.cpp)
target_link_libraries(load_queue_bench PRIVATE vesk_client)
target_include_directories(load_queue_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ui)
