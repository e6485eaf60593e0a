vesk_sources(vesk_engine EventDispatcher.cpp)
