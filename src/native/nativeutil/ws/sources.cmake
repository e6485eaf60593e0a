vesk_sources(vesk_native WsWire.cpp BeastWsContext.cpp)
target_link_libraries(vesk_native PUBLIC deps::boost deps::lazy_openssl)
