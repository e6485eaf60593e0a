vesk_sources(vesk_client HexMapBase.cpp HexMap.cpp HexMapStatus.cpp)
vesk_sources(vesk_client ../particle/HexMapParticleSystem.cpp)
