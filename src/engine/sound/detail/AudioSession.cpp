#include "engine/sound/detail/AudioSession.hpp"

#include "engine/app/Error.hpp"
#include "engine/app/SharedLibrary.hpp"
#include "engine/sound/Sound.hpp"
#include "engine/sound/detail/MixerLibrary.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace vesk::engine::detail {

namespace {

// ALSA's library reports every step of a failed open through its error handler, which prints to
// standard error: without a sound card, a screenful for one try. While SDL opens the device the
// handler is a quiet one. The library is reached through the loader, as SDL reaches it, and is
// kept, so that SDL's later open finds it with the handler set.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ignoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...)
{
}

// Null where the library is missing, or where SDL is told to use another driver than ALSA.
SetAlsaErrorHandler alsaErrorHandlerSetter()
{
    const char* drivers = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (drivers != nullptr && *drivers != '\0' &&
        std::string_view(drivers).find("alsa") == std::string_view::npos) {
        return nullptr;
    }
    static const SetAlsaErrorHandler setter = []() -> SetAlsaErrorHandler {
        try {
            static const SharedLibrary library("libasound.so.2");
            SetAlsaErrorHandler set = nullptr;
            library.resolve("snd_lib_error_set_handler", set);
            return set;
        } catch (const Error&) {
            return nullptr;
        }
    }();
    return setter;
}

// ALSA's handler is quiet while this lives; its own one again after.
class QuietAlsa {
public:
    QuietAlsa() : set_(alsaErrorHandlerSetter())
    {
        if (set_ != nullptr) {
            set_(ignoreAlsaError);
        }
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
    ~QuietAlsa()
    {
        if (set_ != nullptr) {
            set_(nullptr);
        }
    }

private:
    SetAlsaErrorHandler set_;
};

bool open(const MixerLibrary& mix)
{
    const QuietAlsa quiet;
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
    // Over SDL_AUDIODRIVER too, should it name the driver that failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!open(mix)) {
        throw Error("Can't open audio device: " + reason);
    }
    std::fprintf(stderr, "No sound device (%s): the sound is silent\n", reason.c_str());
}

AudioSession::~AudioSession()
{
    mixer().closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace vesk::engine::detail
