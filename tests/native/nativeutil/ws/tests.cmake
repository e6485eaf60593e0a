vesk_test_sources(native_tests WsWireTest.cpp)
vesk_fuzz(ws_wire WsWireFuzz.cpp corpus vesk_native)
