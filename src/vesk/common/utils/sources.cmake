vesk_sources(vesk_client SoundManager.cpp SoundEasing.cpp)
vesk_sources(vesk_client NativeFileUtil.cpp)
