vesk_sources(vesk_client SoundManager.cpp)
