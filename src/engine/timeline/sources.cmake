vesk_sources(vesk_engine BundleConfig.cpp ClipPlayer.cpp TextureSource.cpp PngFileSource.cpp MovieClip.cpp
             TimelineBundle.cpp BundleConverter.cpp)
