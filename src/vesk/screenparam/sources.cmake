vesk_sources(vesk_client ADVScreenParam.cpp HexMapScreenParam.cpp ScreenJumpParam.cpp)
