vesk_sources(vesk_content_lib PackBuilder.cpp PackCommand.cpp)
