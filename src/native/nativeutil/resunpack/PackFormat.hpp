#pragma once
// The ".pack" / ".diff" resource pack, format version 1: a fixed header with the totals, then
// entries in order, each a checked record ("put" with its stored bytes, or "delete"). These are
// the plain encoders; PackReader and PackWriter check what they read and write.

#include "native/common/Bytes.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesk::native::resunpack {

inline constexpr std::uint8_t kMagic[4] = {'V', 'P', 'A', 'K'};
inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::size_t kHeaderSize = 36;
// Plain bytes per LZ4 chunk; the last chunk of an entry holds the rest.
inline constexpr std::size_t kChunkSize = 256 * 1024;
// Bit of a chunk's length word that marks a chunk stored as plain bytes.
inline constexpr std::uint32_t kRawChunkFlag = 0x80000000U;
inline constexpr std::uint32_t kMaxEntries = 1'000'000;
inline constexpr std::uint64_t kMaxTotalPlain = std::uint64_t{32} << 30U;
inline constexpr std::uint64_t kMaxPackLength = std::uint64_t{32} << 30U;
inline constexpr std::uint32_t kXxhashSeed = 0;

enum class PackKind : std::uint8_t { Full = 1, Diff = 2 };
enum class EntryKind : std::uint8_t { Put = 1, Delete = 2 };
enum class PutMethod : std::uint8_t { Stored = 0, Lz4 = 1 };

struct PackHeader {
    std::uint16_t formatVersion = kFormatVersion;
    PackKind kind = PackKind::Full;
    std::uint8_t flags = 0;
    // The resource version the pack brings the tree to.
    std::uint32_t version = 0;
    std::uint32_t entryCount = 0;
    std::uint64_t totalPlain = 0;
    // Length of the whole pack, header included.
    std::uint64_t packLength = kHeaderSize;
};

struct EntryRecord {
    EntryKind kind = EntryKind::Put;
    std::string name;
    PutMethod method = PutMethod::Lz4;
    std::uint64_t plainSize = 0;
    std::uint64_t storedSize = 0;
    // xxHash32 of the plain bytes.
    std::uint32_t contentHash = 0;
};

// The header's 36 bytes, its checksum included.
[[nodiscard]] Bytes encodeHeader(const PackHeader& header);
// One entry record, its checksum included. Nothing is checked.
[[nodiscard]] Bytes encodeRecord(const EntryRecord& record);
// Bytes of a record of this kind and name length, checksum included.
[[nodiscard]] std::size_t recordSize(EntryKind kind, std::size_t nameLength);
// Number of chunks that an LZ4 entry of this plain size has.
[[nodiscard]] std::uint64_t chunkCount(std::uint64_t plainSize);
[[nodiscard]] std::uint32_t xxhash32(std::span<const std::uint8_t> bytes);

// Little-endian fields.
void putLe(Bytes& out, std::uint64_t value, std::size_t bytes);
[[nodiscard]] std::uint64_t getLe(std::span<const std::uint8_t> in, std::size_t offset, std::size_t bytes);

} // namespace vesk::native::resunpack
