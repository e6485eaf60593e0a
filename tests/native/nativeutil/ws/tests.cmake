vesk_test_sources(native_tests WsWireTest.cpp)
