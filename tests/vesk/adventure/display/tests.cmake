vesk_test_sources(vesk_tests AvatarControllerTest.cpp CastControllerTest.cpp EffectPlayerTest.cpp
                  LoadingDialogTest.cpp ProgressiveTextTest.cpp StageGoldenTest.cpp TransitionPlayerTest.cpp
                  UIFrameTest.cpp)
