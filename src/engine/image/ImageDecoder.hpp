#pragma once
// Decodes a JPEG or PNG picture held in memory into straight-alpha RGBA pixels, or BGRA ones
// ready for a texture upload.

#include "engine/app/Error.hpp"
#include "engine/display/Pixels.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::engine {

class ImageDecodeError : public Error {
public:
    using Error::Error;
};

// Straight-alpha BGRA pixels, rows top first.
struct BgraPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

class ImageDecoder {
public:
    // Pictures with a longer side are refused.
    static constexpr int MAX_SIDE = 8192;

    // Both throw ImageDecodeError for bytes that are neither, are damaged, or are too large.
    [[nodiscard]] static Pixels decode(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static BgraPixels decodeBgra(std::span<const std::uint8_t> bytes);
};

} // namespace vesk::engine
