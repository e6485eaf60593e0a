#pragma once
// A decoded sound: interleaved 16-bit PCM in the mixer's format, with a name for logs and records.

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::engine {

class Sound {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kFrameBytes = kChannels * 2;

    Sound(std::string name, std::vector<std::int16_t> samples);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<std::int16_t>& samples() const { return samples_; }
    [[nodiscard]] std::size_t frameCount() const { return samples_.size() / kChannels; }
    // Length in milliseconds.
    [[nodiscard]] double length() const;

    // Frame index of a position in milliseconds, clamped to the sound.
    [[nodiscard]] std::size_t frameAt(double positionMs) const;
    [[nodiscard]] static double msOfFrames(std::size_t frames);

private:
    std::string name_;
    std::vector<std::int16_t> samples_;
};

} // namespace vesk::engine
