vesk_sources(vesk_content_lib ContentTool.cpp)
