vesk_sources(vesk_devserver_lib ConfigService.cpp PackService.cpp)
