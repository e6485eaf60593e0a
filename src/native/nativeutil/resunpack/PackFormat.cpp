/*
 * Builds the byte form of pack headers and entry records from little-endian fields. Both encoders
 * append their fields in file order and close with a hash of everything before it, so a change in
 * the order or width of a field changes the format.
 */
#include "native/nativeutil/resunpack/PackFormat.hpp"

#include <xxhash.h>

namespace vesk::native::resunpack {
namespace {

// The entry kind in one byte and the name length in two.
constexpr std::size_t kRecordPrefix = 3;
// Method, plain size, stored size and content hash, as encodeRecord writes them.
constexpr std::size_t kPutFields = 1 + 8 + 8 + 4;
constexpr std::size_t kChecksumSize = 4;

} // namespace

void putLe(Bytes& out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8U * i)));
    }
}

// The caller must make sure that offset + bytes lies within in and that bytes is at most 8.
std::uint64_t getLe(std::span<const std::uint8_t> in, std::size_t offset, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[offset + i]) << (8U * i);
    }
    return value;
}

std::uint32_t xxhash32(std::span<const std::uint8_t> bytes)
{
    return XXH32(bytes.data(), bytes.size(), kXxhashSeed);
}

Bytes encodeHeader(const PackHeader& header)
{
    Bytes out(std::begin(kMagic), std::end(kMagic));
    putLe(out, header.formatVersion, 2);
    putLe(out, static_cast<std::uint8_t>(header.kind), 1);
    putLe(out, header.flags, 1);
    putLe(out, header.version, 4);
    putLe(out, header.entryCount, 4);
    putLe(out, header.totalPlain, 8);
    putLe(out, header.packLength, 8);
    // The hash is computed before putLe appends it, so it covers the first 32 bytes and brings the
    // header to 36.
    putLe(out, xxhash32(out), 4);
    return out;
}

Bytes encodeRecord(const EntryRecord& record)
{
    Bytes out;
    putLe(out, static_cast<std::uint8_t>(record.kind), 1);
    // The length field has two bytes, so a name must not exceed 65535 bytes.
    putLe(out, record.name.size(), 2);
    out.insert(out.end(), record.name.begin(), record.name.end());
    if (record.kind == EntryKind::Put) {
        putLe(out, static_cast<std::uint8_t>(record.method), 1);
        putLe(out, record.plainSize, 8);
        putLe(out, record.storedSize, 8);
        putLe(out, record.contentHash, 4);
    }
    putLe(out, xxhash32(out), 4);
    return out;
}

// Must match what encodeRecord writes. For a name of 5 bytes, a put takes 3 + 5 + 21 + 4 = 33
// bytes and a delete 12.
std::size_t recordSize(EntryKind kind, std::size_t nameLength)
{
    return kRecordPrefix + nameLength + (kind == EntryKind::Put ? kPutFields : 0) + kChecksumSize;
}

std::uint64_t chunkCount(std::uint64_t plainSize)
{
    // Rounds up: 262144 bytes make one chunk, 262145 make two, and an empty entry has none.
    return (plainSize + kChunkSize - 1) / kChunkSize;
}

} // namespace vesk::native::resunpack
