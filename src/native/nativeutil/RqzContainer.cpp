/*
 * Converts between RQZ files and BGRA pixels. read checks the header field by field before it
 * trusts the sizes in it, then has ZContainer decode the payload and translates that codec's
 * errors into RQZ ones. write refuses the same sides and scales as read, so the two must change
 * together.
 */
#include "native/nativeutil/RqzContainer.hpp"

#include "native/nativeutil/ZContainer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vesk::native {
namespace {

std::uint16_t readLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8U));
}

float readLeFloat(const std::uint8_t* p)
{
    // Each byte is widened before the shift, since a plain byte would become a signed int. The
    // bytes 00 00 80 3F give 0x3F800000, which is 1.0.
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
                               (static_cast<std::uint32_t>(p[2]) << 16U) |
                               (static_cast<std::uint32_t>(p[3]) << 24U);
    return std::bit_cast<float>(bits);
}

void appendLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

bool validSide(std::uint32_t side)
{
    return side >= 1 && side <= RqzContainer::kMaxSide;
}

} // namespace

NativeError RqzContainer::read(std::span<const std::uint8_t> file, BgraImage& out)
{
    out = {};
    if (file.size() < kHeaderSize) {
        return NativeError::RqzTruncated;
    }
    if (!std::equal(kMagic.begin(), kMagic.end(), file.begin())) {
        return NativeError::RqzBadMagic;
    }
    const float scale = readLeFloat(file.data() + 4);
    const std::uint32_t width = readLe16(file.data() + 8);
    const std::uint32_t height = readLe16(file.data() + 10);
    if (!validSide(width) || !validSide(height)) {
        return NativeError::RqzBadSize;
    }
    // The isfinite test is needed for NaN, for which the comparison with zero is false.
    if (!std::isfinite(scale) || scale <= 0.0F) {
        return NativeError::RqzBadScale;
    }
    // At most 8192 x 8192 x 4, exactly ZContainer::kMaxPlainSize, so the largest allowed texture
    // still passes the cap.
    const std::size_t plainSize = std::size_t{width} * height * 4;
    const auto payload = file.subspan(kHeaderSize);
    if (payload.empty()) {
        return NativeError::RqzTruncated;
    }
    switch (ZContainer::decodeBlock(payload, plainSize, out.pixels)) {
    case NativeError::None:
        break;
    case NativeError::ZSizeMismatch:
        return NativeError::RqzSizeMismatch;
    // The payload is too short to expand to the size in the header. A 64 x 64 texture needs 16384
    // bytes, but a 10-byte payload can give at most 10 * 255 + 16 = 2566.
    case NativeError::ZSizeOverCap:
        return NativeError::RqzTruncated;
    default:
        return NativeError::RqzCorrupt;
    }
    // The size and scale are set only after the pixels decoded, so a failed read leaves out in its
    // default state.
    out.width = width;
    out.height = height;
    out.scale = scale;
    return NativeError::None;
}

Bytes RqzContainer::write(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                          float scale)
{
    if (!validSide(width) || !validSide(height) || pixels.size() != std::size_t{width} * height * 4 ||
        !std::isfinite(scale) || scale <= 0.0F) {
        throw std::invalid_argument("RQZ: size or scale out of range");
    }
    const Bytes block = ZContainer::encodeBlock(pixels);
    Bytes file(kMagic.begin(), kMagic.end());
    file.reserve(kHeaderSize + block.size());
    // Scale, width and height must follow the magic in this order to land at offsets 4, 8 and 10,
    // where read looks for them.
    appendLe(file, std::bit_cast<std::uint32_t>(scale), 4);
    appendLe(file, width, 2);
    appendLe(file, height, 2);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

} // namespace vesk::native
