#pragma once
// The RQZ texture container: bytes 0..3 magic "VRQ" and the payload version, float32 scale at 4,
// u16 width at 8 and height at 10 (little-endian), then one LZ4 block of the BGRA rows.

#include "native/nativeutil/BgraImage.hpp"
#include "native/nativeutil/NativeError.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk::native {

class RqzContainer {
public:
    RqzContainer() = delete;

    static constexpr std::array<std::uint8_t, 4> kMagic = {'V', 'R', 'Q', 1};
    static constexpr std::size_t kHeaderSize = 12;
    static constexpr std::uint32_t kMaxSide = 8192;

    // Decodes into out; out.pixels is empty on failure.
    [[nodiscard]] static NativeError read(std::span<const std::uint8_t> file, BgraImage& out);
    // Encodes width x height BGRA pixels; throws std::invalid_argument on a size the reader refuses.
    [[nodiscard]] static Bytes write(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                     std::uint32_t height, float scale);
};

} // namespace vesk::native
