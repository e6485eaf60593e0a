vesk_sources(vesk_client SoundManager.cpp)
vesk_sources(vesk_client NativeFileUtil.cpp)
