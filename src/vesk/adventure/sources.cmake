vesk_sources(vesk_client Adventure.cpp AdventurePlayback.cpp AdventureEnd.cpp AdventureChoice.cpp)
vesk_sources(vesk_client Story.cpp)
