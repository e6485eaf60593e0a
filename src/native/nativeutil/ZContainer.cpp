/*
 * Reads and writes the sized LZ4 container and supplies the bare block codec that other formats
 * use. read takes the kind and plain size from the header and leaves the rest to decodeBlock,
 * which checks the claimed size before it allocates. Failures on the reading side are returned as
 * codes, while write throws for oversized input.
 */
#include "native/nativeutil/ZContainer.hpp"

#include <lz4.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vesk::native {
namespace {

std::uint32_t readLe32(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8U) |
           (static_cast<std::uint32_t>(bytes[2]) << 16U) | (static_cast<std::uint32_t>(bytes[3]) << 24U);
}

} // namespace

std::size_t ZContainer::plainSizeCap(std::size_t compressedSize)
{
    // Comparing before multiplying keeps the product from overflowing. The threshold is 1052688
    // bytes, where the bound reaches exactly 256 MiB; a block of 100 bytes gets 25516.
    const std::size_t bound =
        compressedSize > (kMaxPlainSize - 16) / 255 ? kMaxPlainSize : compressedSize * 255 + 16;
    return std::min(bound, kMaxPlainSize);
}

NativeError ZContainer::decodeBlock(std::span<const std::uint8_t> block, std::size_t plainSize, Bytes& out)
{
    out.clear();
    // Comes before the resize, so a short block with a huge claimed size cannot force a large
    // allocation.
    if (plainSize > plainSizeCap(block.size())) {
        return NativeError::ZSizeOverCap;
    }
    // LZ4 takes its sizes as int, and the casts below would otherwise change the value.
    if (block.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return NativeError::ZSizeOverCap;
    }
    out.resize(plainSize);
    // LZ4 never writes beyond plainSize. A block holding more than that gives a negative result,
    // one holding less a smaller count, which is the mismatch below.
    const int produced =
        LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                            static_cast<int>(block.size()), static_cast<int>(plainSize));
    if (produced < 0) {
        out.clear();
        return NativeError::ZCorrupt;
    }
    if (static_cast<std::size_t>(produced) != plainSize) {
        out.clear();
        return NativeError::ZSizeMismatch;
    }
    return NativeError::None;
}

Bytes ZContainer::encodeBlock(std::span<const std::uint8_t> plain)
{
    const int bound = LZ4_compressBound(static_cast<int>(plain.size()));
    Bytes block(static_cast<std::size_t>(bound));
    const int written =
        LZ4_compress_default(reinterpret_cast<const char*>(plain.data()),
                             reinterpret_cast<char*>(block.data()), static_cast<int>(plain.size()), bound);
    // LZ4 returns 0 when it cannot compress; the block is then empty.
    block.resize(static_cast<std::size_t>(std::max(written, 0)));
    return block;
}

NativeError ZContainer::read(std::span<const std::uint8_t> file, Bytes& out)
{
    out.clear();
    if (file.size() < kHeaderSize) {
        return NativeError::ZTruncated;
    }
    const std::uint32_t header = readLe32(file);
    if ((header & kKindMask) != kKindLz4) {
        return NativeError::ZBadHeader;
    }
    // The header bytes 05 00 00 40 read as 0x40000005: kind LZ4, plain size 5.
    return decodeBlock(file.subspan(kHeaderSize), header & kSizeMask, out);
}

Bytes ZContainer::write(std::span<const std::uint8_t> plain)
{
    if (plain.size() > kMaxPlainSize) {
        throw std::length_error("z container: plain data over 256 MiB");
    }
    const Bytes block = encodeBlock(plain);
    // The limit above is 2^28, which fits in the 30 size bits, so the mask cuts nothing off.
    const auto header = kKindLz4 | (static_cast<std::uint32_t>(plain.size()) & kSizeMask);
    Bytes file;
    file.reserve(kHeaderSize + block.size());
    for (unsigned shift = 0; shift < 32; shift += 8) {
        file.push_back(static_cast<std::uint8_t>(header >> shift));
    }
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

} // namespace vesk::native
