vesk_sources(vesk_client Story.cpp)
