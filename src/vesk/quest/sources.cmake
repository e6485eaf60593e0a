vesk_sources(vesk_client Quest.cpp)
