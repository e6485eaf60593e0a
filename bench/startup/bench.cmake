vesk_bench(startup_bench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp
           ${PROJECT_SOURCE_DIR}/tests/e2e/road/HeadlessClient.cpp)
target_link_libraries(startup_bench PRIVATE vesk_client vesk_devserver_lib vesk_content_lib deps::lz4
                                            deps::pugixml deps::jpeg deps::png)
target_include_directories(startup_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ui ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(startup_bench PRIVATE VESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
