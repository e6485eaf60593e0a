vesk_test_sources(content_tests ContentBuilderTest.cpp ContentRoundTripTest.cpp)
# The round trip reads the built files through the client's own readers and player.
cmake_language(DEFER CALL target_link_libraries content_tests PRIVATE vesk_client)
