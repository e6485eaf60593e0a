vesk_bench(logo_overlay_bench ${CMAKE_CURRENT_LIST_DIR}/LogoBench.cpp)
target_link_libraries(logo_overlay_bench PRIVATE vesk_engine)
target_include_directories(logo_overlay_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui ${PROJECT_SOURCE_DIR}/tests)
