#pragma once
// Decoded image pixels as the loader hands them out: 4 bytes per pixel in the order blue, green,
// red, alpha, straight alpha, rows top to bottom without padding.

#include "native/common/Bytes.hpp"

#include <cstdint>

namespace vesk::native {

struct BgraImage {
    Bytes pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float scale = 1.0F;
};

} // namespace vesk::native
