vesk_sources(vesk_devserver_lib PlayerStore.cpp GameService.cpp PlayerHandlers.cpp)
