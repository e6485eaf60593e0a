vesk_sources(vesk_content_lib ImageFiles.cpp)
target_link_libraries(vesk_content_lib PUBLIC deps::jpeg)
