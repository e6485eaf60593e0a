vesk_bench(devserver_signup_bench ${CMAKE_CURRENT_LIST_DIR}/SignUpBench.cpp)
target_link_libraries(devserver_signup_bench PRIVATE vesk_devserver_lib deps::sqlite deps::boost)
target_include_directories(devserver_signup_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)

vesk_bench(devserver_flood_bench ${CMAKE_CURRENT_LIST_DIR}/FloodBench.cpp)
target_link_libraries(devserver_flood_bench PRIVATE vesk_devserver_lib deps::boost)
target_include_directories(devserver_flood_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(devserver_flood_bench PRIVATE VESK_DEVSERVER_BIN="$<TARGET_FILE:vesk-devserver>")
add_dependencies(devserver_flood_bench vesk-devserver)
