vesk_bench(ws_receive_bench ${CMAKE_CURRENT_LIST_DIR}/ReceiveBench.cpp)
target_link_libraries(ws_receive_bench PRIVATE vesk_client)
target_include_directories(ws_receive_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(config_load_bench ${CMAKE_CURRENT_LIST_DIR}/ConfigLoadBench.cpp)
target_link_libraries(config_load_bench PRIVATE vesk_client deps::lzma)
target_include_directories(config_load_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(ws_loopback_bench ${CMAKE_CURRENT_LIST_DIR}/LoopbackBench.cpp)
target_link_libraries(ws_loopback_bench PRIVATE vesk_client)
target_include_directories(ws_loopback_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)
