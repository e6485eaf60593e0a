vesk_sources(vesk_client ADVScreenParam.cpp ScreenJumpParam.cpp)
