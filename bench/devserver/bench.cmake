vesk_bench(devserver_signup_bench ${CMAKE_CURRENT_LIST_DIR}/SignUpBench.cpp)
target_link_libraries(devserver_signup_bench PRIVATE vesk_devserver_lib deps::sqlite deps::boost)
target_include_directories(devserver_signup_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
