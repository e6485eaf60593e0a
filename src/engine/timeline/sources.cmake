vesk_sources(vesk_engine BundleConfig.cpp ClipPlayer.cpp)
