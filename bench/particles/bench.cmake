vesk_bench(particle_bench ${CMAKE_CURRENT_LIST_DIR}/ParticleBench.cpp)
target_link_libraries(particle_bench PRIVATE vesk_engine)
target_include_directories(particle_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/ui)
