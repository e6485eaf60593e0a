/*
 * Converts between milliseconds and frames of a sound, keeping its samples in whole frames.
 */
#include "engine/sound/Sound.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesk::engine {

Sound::Sound(std::string name, std::vector<std::int16_t> samples)
    : name_(std::move(name)), samples_(std::move(samples))
{
    // Drops an incomplete last frame: 5 samples become 4.
    samples_.resize(samples_.size() - samples_.size() % kChannels);
}

double Sound::length() const
{
    return msOfFrames(frameCount());
}

std::size_t Sound::frameAt(double positionMs) const
{
    if (!(positionMs > 0.0)) {
        return 0;
    }
    const double frame = std::floor(positionMs * kSampleRate / 1000.0);
    // Capping first keeps the cast defined for huge or infinite positions.
    return std::min(frameCount(), static_cast<std::size_t>(std::min(frame, 1e15)));
}

double Sound::msOfFrames(std::size_t frames)
{
    return static_cast<double>(frames) * 1000.0 / kSampleRate;
}

} // namespace vesk::engine
