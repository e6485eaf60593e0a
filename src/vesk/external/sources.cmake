vesk_sources(vesk_client StatusDrain.cpp AsyncLoaderEvent.cpp AsyncLoader.cpp NativeUtil.cpp WsEvent.cpp)
