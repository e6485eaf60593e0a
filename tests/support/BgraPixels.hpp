#pragma once
// The pixels of a decoded BGRA picture (an RQZ container's) in the RGBA order of PNG files.

#include "engine/display/Pixels.hpp"
#include "native/nativeutil/BgraImage.hpp"

#include <cstdint>
#include <vector>

namespace vesk::testing {

inline engine::Pixels rgbaPixels(const native::BgraImage& image)
{
    engine::Pixels pixels{static_cast<int>(image.width), static_cast<int>(image.height),
                          std::vector<std::uint8_t>(image.pixels.size())};
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        pixels.rgba[i] = image.pixels[i + 2];
        pixels.rgba[i + 1] = image.pixels[i + 1];
        pixels.rgba[i + 2] = image.pixels[i];
        pixels.rgba[i + 3] = image.pixels[i + 3];
    }
    return pixels;
}

} // namespace vesk::testing
