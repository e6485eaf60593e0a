vesk_bench(logo_overlay_bench ${CMAKE_CURRENT_LIST_DIR}/LogoBench.cpp)
target_link_libraries(logo_overlay_bench PRIVATE vesk_engine)
target_include_directories(logo_overlay_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(unpack_view_bench ${CMAKE_CURRENT_LIST_DIR}/UnpackViewBench.cpp)
target_link_libraries(unpack_view_bench PRIVATE vesk_client vesk_native vesk_devserver_lib deps::curl)
target_include_directories(unpack_view_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui ${CMAKE_CURRENT_LIST_DIR}/../native
                                                     ${PROJECT_SOURCE_DIR}/tests)
