#include "engine/sound/detail/MixerLibrary.hpp"

#include "engine/app/Error.hpp"

#include <dlfcn.h>

#include <string>

namespace vesk::engine::detail {

namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

template <typename Function>
void resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function == nullptr) {
        throw Error(std::string("Can't load ") + kLibrary + ": no " + name);
    }
}

MixerLibrary load()
{
    // Never closed: the audio thread runs the library's code until the process ends.
    void* const handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw Error(std::string("Can't load ") + kLibrary + ": " + (reason ? reason : "unknown error"));
    }
    MixerLibrary library;
    resolve(handle, "Mix_OpenAudioDevice", library.openAudioDevice);
    resolve(handle, "Mix_CloseAudio", library.closeAudio);
    resolve(handle, "Mix_AllocateChannels", library.allocateChannels);
    resolve(handle, "Mix_HaltChannel", library.haltChannel);
    resolve(handle, "Mix_Playing", library.playing);
    resolve(handle, "Mix_Volume", library.volume);
    resolve(handle, "Mix_RegisterEffect", library.registerEffect);
    resolve(handle, "Mix_UnregisterAllEffects", library.unregisterAllEffects);
    resolve(handle, "Mix_PlayChannel", library.playChannel);
    resolve(handle, "Mix_LoadWAV_RW", library.loadWavRw);
    resolve(handle, "Mix_FreeChunk", library.freeChunk);
    return library;
}

} // namespace

const MixerLibrary& mixer()
{
    static const MixerLibrary library = load();
    return library;
}

} // namespace vesk::engine::detail
