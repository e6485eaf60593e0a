vesk_bench(physics_step_bench ${CMAKE_CURRENT_LIST_DIR}/PhysicsStepBench.cpp)
target_link_libraries(physics_step_bench PRIVATE vesk_engine deps::box2d)
target_include_directories(physics_step_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
