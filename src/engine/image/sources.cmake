vesk_sources(vesk_engine ImageDecoder.cpp)
target_link_libraries(vesk_engine PUBLIC deps::jpeg)
