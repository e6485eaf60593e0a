#pragma once
// Decodes MP3, OGG and WAV bytes or files into Sounds through SDL_mixer, which it opens with the
// first sound decoded.

#include "engine/sound/Sound.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace vesk::engine {

namespace detail {
class AudioSession;
}

class SoundDecoder {
public:
    SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;
    ~SoundDecoder();

    // Opens SDL_mixer now, on the calling thread, as the first decode does otherwise. Throws Error
    // when no audio device can be opened.
    void open() const;
    // Throws Error "Can't decode sound: " + name when the bytes are no sound SDL_mixer reads.
    [[nodiscard]] std::shared_ptr<const Sound> decode(std::span<const std::uint8_t> bytes,
                                                      const std::string& name) const;
    // Throws Error "Can't load file: " + path when the file cannot be read.
    [[nodiscard]] std::shared_ptr<const Sound> decodeFile(const std::filesystem::path& path) const;

private:
    mutable std::mutex sessionLock_;
    mutable std::unique_ptr<detail::AudioSession> session_;
};

} // namespace vesk::engine
