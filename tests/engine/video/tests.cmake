vesk_test_sources(engine_tests TestVideo.cpp VideoStreamTest.cpp VideoViewTest.cpp)
# The test videos are written with FFmpeg's encoders, linked here; the engine opens FFmpeg itself.
cmake_language(DEFER CALL target_link_libraries engine_tests PRIVATE deps::ffmpeg)
