#include "engine/sound/detail/AudioSession.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/sound/detail/MixerLibrary.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

namespace vesk::engine::detail {

namespace {

bool open(const MixerLibrary& mix)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    // No format changes allowed: SDL converts to the device, so chunks stay in our format.
    if (mix.openAudioDevice(Sound::kSampleRate, AUDIO_S16SYS, Sound::kChannels, 1024, nullptr, 0) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

AudioSession::AudioSession()
{
    const MixerLibrary& mix = mixer();
    if (open(mix)) {
        return;
    }
    // Without a usable device the game still runs, silent, on the dummy driver.
    const std::string reason = Mix_GetError();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!open(mix)) {
        throw Error("Can't open audio device: " + reason);
    }
    SDL_Log("No audio device (%s): sound is silent", reason.c_str());
}

AudioSession::~AudioSession()
{
    mixer().closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace vesk::engine::detail
