vesk_sources(vesk_engine VideoStream.cpp VideoView.cpp)
target_link_libraries(vesk_engine PUBLIC deps::ffmpeg)
