vesk_bench(logo_overlay_bench ${CMAKE_CURRENT_LIST_DIR}/LogoBench.cpp)
target_link_libraries(logo_overlay_bench PRIVATE vesk_engine)
target_include_directories(logo_overlay_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(unpack_view_bench ${CMAKE_CURRENT_LIST_DIR}/UnpackViewBench.cpp)
target_link_libraries(unpack_view_bench PRIVATE vesk_client vesk_native vesk_devserver_lib deps::curl)
target_include_directories(unpack_view_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui ${CMAKE_CURRENT_LIST_DIR}/../native
                                                     ${PROJECT_SOURCE_DIR}/tests)

vesk_bench(terms_viewer_bench ${CMAKE_CURRENT_LIST_DIR}/TermsViewerBench.cpp)
target_link_libraries(terms_viewer_bench PRIVATE vesk_client deps::freetype deps::harfbuzz deps::gles GTest::gtest)
target_include_directories(terms_viewer_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(terms_viewer_bench PRIVATE VESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                   VESK_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
