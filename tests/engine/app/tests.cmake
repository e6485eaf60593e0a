vesk_test_sources(engine_tests StackTraceTest.cpp)
vesk_test_sources(engine_tests FrameLoopTest.cpp ApplicationTest.cpp SharedObjectTest.cpp HttpClientTest.cpp
                  SdlSystemTest.cpp LaunchOptionsTest.cpp PackagedFileTest.cpp)
