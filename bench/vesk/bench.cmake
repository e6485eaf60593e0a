vesk_bench(analytics_hit_bench ${CMAKE_CURRENT_LIST_DIR}/AnalyticsHitBench.cpp)
target_link_libraries(analytics_hit_bench PRIVATE vesk_client)
target_include_directories(analytics_hit_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)

vesk_bench(error_report_copy_bench ${CMAKE_CURRENT_LIST_DIR}/ErrorReportCopyBench.cpp)
target_link_libraries(error_report_copy_bench PRIVATE vesk_client deps::lzma)
target_include_directories(error_report_copy_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)

vesk_bench(text_viewer_bench ${CMAKE_CURRENT_LIST_DIR}/TextViewerBench.cpp)
target_link_libraries(text_viewer_bench PRIVATE vesk_client)
target_include_directories(text_viewer_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(common_frame_bench ${CMAKE_CURRENT_LIST_DIR}/CommonFrameBench.cpp)
target_link_libraries(common_frame_bench PRIVATE vesk_client)
target_include_directories(common_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(select_list_scroll_bench ${CMAKE_CURRENT_LIST_DIR}/SelectListScrollBench.cpp)
target_link_libraries(select_list_scroll_bench PRIVATE vesk_client)
target_include_directories(select_list_scroll_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)

vesk_bench(shell_frame_bench ${CMAKE_CURRENT_LIST_DIR}/ShellFrameBench.cpp)
target_link_libraries(shell_frame_bench PRIVATE vesk_client vesk_native GTest::gtest)
target_include_directories(shell_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(start_bench ${CMAKE_CURRENT_LIST_DIR}/StartBench.cpp)
target_link_libraries(start_bench PRIVATE vesk_engine)
target_include_directories(start_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(start_bench PRIVATE VESK_EXE="$<TARGET_FILE:vesk>"
                                               VESK_CONTENT_EXE="$<TARGET_FILE:vesk-content>"
                                               VESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(start_bench vesk vesk-content)
