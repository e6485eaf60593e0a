#pragma once
// SDL_mixer, loaded on first use: a process that neither plays nor decodes a sound never maps it
// and the codec libraries it brings, and starts faster.

#include <SDL_mixer.h>

namespace vesk::engine::detail {

struct MixerLibrary {
    decltype(&Mix_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_RegisterEffect) registerEffect = nullptr;
    decltype(&Mix_UnregisterAllEffects) unregisterAllEffects = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
};

// Loads the library on the first call and keeps it for the process. Throws Error when it or one
// of its functions is missing (and tries again on the next call).
[[nodiscard]] const MixerLibrary& mixer();

} // namespace vesk::engine::detail
