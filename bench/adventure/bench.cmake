vesk_bench(scenario_load_bench ${CMAKE_CURRENT_LIST_DIR}/ScenarioLoadBench.cpp)
target_link_libraries(scenario_load_bench PRIVATE vesk_client)
target_include_directories(scenario_load_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ui)
