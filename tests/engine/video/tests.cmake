vesk_test_sources(engine_tests TestVideo.cpp VideoStreamTest.cpp VideoViewTest.cpp)
