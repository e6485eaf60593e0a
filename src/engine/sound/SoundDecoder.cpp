/*
 * Turns encoded sound bytes into 16-bit samples that a Sound owns. The audio session is opened
 * before SDL_mixer loads the bytes, because loading converts them to the format of the open
 * device.
 */
#include "engine/sound/SoundDecoder.hpp"

#include "engine/app/Error.hpp"
#include "engine/sound/detail/AudioSession.hpp"
#include "engine/sound/detail/MixerLibrary.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <vector>

namespace vesk::engine {

SoundDecoder::SoundDecoder() = default;

SoundDecoder::~SoundDecoder() = default;

void SoundDecoder::open() const
{
    // The lock keeps two threads from opening two sessions. If opening throws, session_ stays null
    // and the next call tries again.
    const std::lock_guard lock(sessionLock_);
    if (!session_) {
        session_ = std::make_unique<detail::AudioSession>();
    }
}

std::shared_ptr<const Sound> SoundDecoder::decode(std::span<const std::uint8_t> bytes,
                                                  const std::string& name) const
{
    // SDL_RWFromConstMem takes its size as an int, so a larger buffer is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw Error("Can't decode sound: " + name);
    }
    const detail::MixerLibrary& mix = detail::mixer();
    open();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer close rw, on failure too.
    Mix_Chunk* chunk = rw ? mix.loadWavRw(rw, 1) : nullptr;
    if (!chunk) {
        throw Error("Can't decode sound: " + name + ": " + Mix_GetError());
    }
    // alen counts bytes: 8820 bytes give 4410 samples. They are copied out because freeChunk
    // releases the buffer.
    std::vector<std::int16_t> samples(chunk->alen / sizeof(std::int16_t));
    std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(std::int16_t));
    mix.freeChunk(chunk);
    return std::make_shared<const Sound>(name, std::move(samples));
}

std::shared_ptr<const Sound> SoundDecoder::decodeFile(const std::filesystem::path& path) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error("Can't load file: " + path.string());
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return decode(bytes, path.stem().string());
}

} // namespace vesk::engine
