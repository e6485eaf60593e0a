vesk_sources(vesk_client PlatformUtil.cpp PlatformUtilFallback.cpp)
