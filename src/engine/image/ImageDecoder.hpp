#pragma once
// Decodes a JPEG or PNG picture held in memory into straight-alpha RGBA pixels.

#include "engine/app/Error.hpp"
#include "engine/display/Pixels.hpp"

#include <cstdint>
#include <span>

namespace vesk::engine {

class ImageDecodeError : public Error {
public:
    using Error::Error;
};

class ImageDecoder {
public:
    // Pictures with a longer side are refused.
    static constexpr int MAX_SIDE = 8192;

    // Throws ImageDecodeError for bytes that are neither, are damaged, or are too large.
    [[nodiscard]] static Pixels decode(std::span<const std::uint8_t> bytes);
};

} // namespace vesk::engine
