vesk_sources(vesk_engine Sound.cpp SoundChannel.cpp RecordingBackend.cpp MixerBackend.cpp SoundDecoder.cpp
             detail/AudioSession.cpp detail/MixerLibrary.cpp)
# SDL_mixer is opened on first use (detail/MixerLibrary): only its headers at build time.
target_include_directories(vesk_engine PRIVATE $<TARGET_PROPERTY:deps::sdl2_mixer,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(vesk_engine PUBLIC ${CMAKE_DL_LIBS})
