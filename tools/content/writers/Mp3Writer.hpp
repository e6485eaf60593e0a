#pragma once
// MPEG-1 layer III of mono 16-bit samples through libavcodec's MP3 encoder, written as bare
// audio frames (no container, no tag), which the sound layer decodes.

#include "content/build/FileTree.hpp"

#include <cstdint>
#include <vector>

namespace vesk::content {

// Throws vesk::engine::Error when no MP3 encoder is available or encoding fails.
[[nodiscard]] FileBytes encodeMp3(const std::vector<std::int16_t>& samples, int sampleRate, int kbps);

} // namespace vesk::content
