vesk_test_sources(engine_tests EventDispatcherTest.cpp)
vesk_test_sources(engine_tests TransitionsTest.cpp TweenTest.cpp JugglerTest.cpp)
vesk_test_sources(engine_tests DisplayObjectTest.cpp RendererTest.cpp TextureTest.cpp TouchTest.cpp)
