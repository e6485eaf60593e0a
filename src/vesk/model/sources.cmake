vesk_sources(vesk_client ClothesService.cpp ItemService.cpp LibraryService.cpp StoryService.cpp WsCommandChannel.cpp)
