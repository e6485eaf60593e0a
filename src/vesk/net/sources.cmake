# The configuration body codec is its own small library: the devserver and the content tool
# link it without the client.
vesk_library(vesk_netformat)
vesk_sources(vesk_netformat ConfigBody.cpp)
target_link_libraries(vesk_netformat PUBLIC deps::lzma deps::xxhash)
target_link_libraries(vesk_client PUBLIC vesk_netformat)

vesk_sources(vesk_client ConfigCache.cpp ClientConfig.cpp)
target_link_libraries(vesk_client PUBLIC deps::pugixml deps::json)
vesk_sources(vesk_client CommandResponseBundle.cpp ServerEvent.cpp WsClient.cpp)
