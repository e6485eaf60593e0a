vesk_sources(vesk_engine Sound.cpp SoundChannel.cpp RecordingBackend.cpp MixerBackend.cpp SoundDecoder.cpp
             detail/AudioSession.cpp)
target_link_libraries(vesk_engine PUBLIC deps::sdl2_mixer)
