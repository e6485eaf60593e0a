vesk_sources(vesk_native StatusQueue.cpp ConfinedPath.cpp)
