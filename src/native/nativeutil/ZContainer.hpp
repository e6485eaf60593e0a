#pragma once
// The "z" container of XML and text files: a 32-bit little-endian header whose top two bits are
// 01 (LZ4) and whose low 30 bits give the plain size, then one LZ4 block.

#include "native/common/Bytes.hpp"
#include "native/nativeutil/NativeError.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vesk::native {

class ZContainer {
public:
    ZContainer() = delete;

    static constexpr std::uint32_t kKindMask = 0xC0000000U;
    static constexpr std::uint32_t kKindLz4 = 0x40000000U;
    static constexpr std::uint32_t kSizeMask = 0x3FFFFFFFU;
    static constexpr std::size_t kHeaderSize = 4;
    static constexpr std::size_t kMaxPlainSize = std::size_t{256} << 20U;

    // The largest plain size a block of this many bytes may claim (LZ4's own expansion bound,
    // and never more than kMaxPlainSize).
    [[nodiscard]] static std::size_t plainSizeCap(std::size_t compressedSize);

    // Decodes a whole container into out (exactly the header's size); out is empty on failure.
    [[nodiscard]] static NativeError read(std::span<const std::uint8_t> file, Bytes& out);
    [[nodiscard]] static Bytes write(std::span<const std::uint8_t> plain);

    // One bare LZ4 block of exactly plainSize bytes, size checked against the cap first.
    [[nodiscard]] static NativeError decodeBlock(std::span<const std::uint8_t> block, std::size_t plainSize,
                                                 Bytes& out);
    [[nodiscard]] static Bytes encodeBlock(std::span<const std::uint8_t> plain);
};

} // namespace vesk::native
