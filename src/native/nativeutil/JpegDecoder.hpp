#pragma once
// Decodes a JPEG file (libjpeg-turbo, scale 1) into opaque BGRA pixels.

#include "native/nativeutil/BgraImage.hpp"
#include "native/nativeutil/NativeError.hpp"

#include <cstdint>
#include <span>

namespace vesk::native {

class JpegDecoder {
public:
    JpegDecoder() = delete;

    static constexpr std::uint32_t kMaxSide = 8192;

    // Decodes into out with scale 1; out.pixels is empty on failure.
    [[nodiscard]] static NativeError decode(std::span<const std::uint8_t> file, BgraImage& out);
};

} // namespace vesk::native
