vesk_sources(vesk_client Home.cpp)
