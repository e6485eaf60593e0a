vesk_sources(vesk_client LoaderOptions.cpp ProjectLoaderBase.cpp RendererTextureBackend.cpp SsaeLoader.cpp
             PlainUrlReader.cpp SsceLoader.cpp SspjLoader.cpp SspjLoaderManager.cpp detail/LoaderSupport.cpp)
vesk_sources(vesk_client CellMapSwap.cpp)
