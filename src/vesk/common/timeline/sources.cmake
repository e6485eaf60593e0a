vesk_sources(vesk_client RqzAtlasLookup.cpp RqzAtlasSource.cpp TimelineBundleLoader.cpp TimelineFileUtil.cpp
             KeptTimelineBundle.cpp OneBundleLoad.cpp)
