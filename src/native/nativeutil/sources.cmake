vesk_sources(vesk_native ZContainer.cpp RqzContainer.cpp JpegDecoder.cpp DocumentPath.cpp SyncFuncContext.cpp
             FileLoader.cpp HttpLoader.cpp AsyncLoaderContext.cpp NativeUtilExtension.cpp
             detail/CurlSetup.cpp)
target_link_libraries(vesk_native PUBLIC deps::lz4 deps::xxhash deps::jpeg deps::curl)
