#pragma once
// Keeps SDL audio and SDL_mixer open in the one format every Sound is decoded to. Sessions
// nest: SDL_mixer counts opens of the same format.

namespace vesk::engine::detail {

class AudioSession {
public:
    AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;
    ~AudioSession();
};

} // namespace vesk::engine::detail
