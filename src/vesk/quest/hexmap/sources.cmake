vesk_sources(vesk_client HexMapBase.cpp)
