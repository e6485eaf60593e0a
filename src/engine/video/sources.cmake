vesk_sources(vesk_engine VideoStream.cpp VideoView.cpp detail/VideoLibrary.cpp)
# FFmpeg is opened on first use (detail/VideoLibrary): only its headers at build time.
target_include_directories(vesk_engine PRIVATE $<TARGET_PROPERTY:deps::ffmpeg,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(vesk_engine PUBLIC ${CMAKE_DL_LIBS})
