/*
 * Fills a table of function pointers from the SDL2_mixer shared library, which callers then use
 * for their SDL_mixer calls.
 */
#include "engine/sound/detail/MixerLibrary.hpp"

#include "engine/app/SharedLibrary.hpp"

namespace vesk::engine::detail {

namespace {

MixerLibrary load()
{
    const SharedLibrary library("libSDL2_mixer-2.0.so.0");
    // Each symbol name must match the function its member is declared from, since calls go through
    // that member's type.
    MixerLibrary mixer;
    library.resolve("Mix_OpenAudioDevice", mixer.openAudioDevice);
    library.resolve("Mix_CloseAudio", mixer.closeAudio);
    library.resolve("Mix_AllocateChannels", mixer.allocateChannels);
    library.resolve("Mix_HaltChannel", mixer.haltChannel);
    library.resolve("Mix_Playing", mixer.playing);
    library.resolve("Mix_Volume", mixer.volume);
    library.resolve("Mix_RegisterEffect", mixer.registerEffect);
    library.resolve("Mix_UnregisterAllEffects", mixer.unregisterAllEffects);
    library.resolve("Mix_PlayChannel", mixer.playChannel);
    library.resolve("Mix_LoadWAV_RW", mixer.loadWavRw);
    library.resolve("Mix_FreeChunk", mixer.freeChunk);
    return mixer;
}

} // namespace

const MixerLibrary& mixer()
{
    // Threads that make the first call together wait for one load() and share its table.
    static const MixerLibrary library = load();
    return library;
}

} // namespace vesk::engine::detail
