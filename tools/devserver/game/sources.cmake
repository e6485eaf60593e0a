vesk_sources(vesk_devserver_lib PlayerStore.cpp GameService.cpp PlayerHandlers.cpp)
vesk_sources(vesk_devserver_lib GameData.cpp ModelStore.cpp ModelHandlers.cpp)
vesk_sources(vesk_devserver_lib ItemCountsHandler.cpp)
vesk_sources(vesk_devserver_lib ShellHandlers.cpp)
