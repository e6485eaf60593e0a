vesk_bench(amf_bench ${CMAKE_CURRENT_LIST_DIR}/AmfBench.cpp)
target_link_libraries(amf_bench PRIVATE vesk_data)
target_include_directories(amf_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ui)
