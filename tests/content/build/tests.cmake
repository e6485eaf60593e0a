vesk_test_sources(content_tests BattleHudPictureTest.cpp BattleSpheresPictureTest.cpp ContentBuilderTest.cpp
                  ContentRoundTripTest.cpp)
# The round trip reads the built files through the client's own readers and player; the battle
# picture draws the built bundle with the client's widgets.
cmake_language(DEFER CALL target_link_libraries content_tests PRIVATE vesk_client)
vesk_test_sources(content_tests BattleScenePictureTest.cpp)
vesk_test_sources(content_tests ChainBattlePuzzlePictureTest.cpp)
vesk_test_sources(content_tests ResultPanelPictureTest.cpp)
