vesk_test_sources(vesk_tests VeskThemeTest.cpp)
vesk_test_sources(vesk_tests SspjBasedControlTest.cpp AnimeControlPlayerTest.cpp DynamicTextureUtilTest.cpp
                  DynamicTextureUtilGoldenTest.cpp)
vesk_test_sources(vesk_tests CustomImageLoaderTest.cpp AssetUrlLoaderTest.cpp AsyncRawFileLoaderTest.cpp
                  CustomAssetManagerTest.cpp MillisecondTimersTest.cpp ContextLossSceneTest.cpp)
vesk_test_sources(vesk_tests LayeredAssetsTest.cpp)
vesk_test_sources(vesk_tests ProjectsTest.cpp)
vesk_test_sources(vesk_tests DummyScreenTest.cpp)
vesk_test_sources(vesk_tests ScreenWithTitleBarTest.cpp)
vesk_test_sources(vesk_tests MarqueeTest.cpp)
vesk_test_sources(vesk_tests NetworkViewTest.cpp)
vesk_test_sources(vesk_tests CommonUIFrameTest.cpp)
vesk_test_sources(vesk_tests ADImageViewerTest.cpp CardEvolutionTest.cpp RadioImageButtonGroupTest.cpp
                  SimpleParticleBaseTest.cpp VideoTest.cpp ../../../engine/video/TestVideo.cpp)
cmake_language(DEFER CALL target_link_libraries vesk_tests PRIVATE deps::ffmpeg)
vesk_test_sources(vesk_tests TutorialBaseTest.cpp)
