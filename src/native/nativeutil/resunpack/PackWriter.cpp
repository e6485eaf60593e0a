/*
 * Writes a pack in one pass over a seekable stream. The constructor puts down a provisional
 * header, put() and remove() each append a record with its data, and finish() goes back to
 * overwrite the header with the final counts. claim() guards each entry's name and number, and all
 * output goes through write(), which adds up packLength until finished_ is set.
 */
#include "native/nativeutil/resunpack/PackWriter.hpp"

#include "native/common/ConfinedPath.hpp"
#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"

#include <lz4.h>

#include <algorithm>

namespace vesk::native::resunpack {
namespace {

[[noreturn]] void refuse(int level, const std::string& message)
{
    throw PackError(PARSE_ERROR, level, "pack writer: " + message);
}

// Puts a four-byte length before each chunk, with kRawChunkFlag set when the chunk is kept as it
// is. Empty input gives no chunks at all.
Bytes lz4Chunks(std::span<const std::uint8_t> plain)
{
    Bytes stored;
    Bytes block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(kChunkSize))));
    for (std::size_t at = 0; at < plain.size(); at += kChunkSize) {
        const auto chunk = plain.subspan(at, std::min(kChunkSize, plain.size() - at));
        const int written = LZ4_compress_default(
            reinterpret_cast<const char*>(chunk.data()), reinterpret_cast<char*>(block.data()),
            static_cast<int>(chunk.size()), static_cast<int>(block.size()));
        // A block must be strictly smaller to be kept: 1000 bytes that compress to 1000 are stored
        // raw. A result of 0, LZ4's failure, takes the same way out.
        if (written > 0 && static_cast<std::size_t>(written) < chunk.size()) {
            putLe(stored, static_cast<std::uint32_t>(written), 4);
            stored.insert(stored.end(), block.begin(), block.begin() + written);
        } else {
            putLe(stored, static_cast<std::uint32_t>(chunk.size()) | kRawChunkFlag, 4);
            stored.insert(stored.end(), chunk.begin(), chunk.end());
        }
    }
    return stored;
}

} // namespace

PackWriter::PackWriter(std::ostream& out, PackKind kind, std::uint32_t version)
    : out_(out), start_(out.tellp())
{
    header_.kind = kind;
    header_.version = version;
    header_.packLength = 0;
    // Holds the header's place and, through write(), makes packLength start with the header's own
    // size.
    write(encodeHeader(header_));
}

// Takes the name and counts the entry before anything is written, so a refused name leaves the
// stream untouched.
void PackWriter::claim(std::string_view name)
{
    if (finished_) {
        refuse(parse::BAD_HEADER, "the pack is finished");
    }
    if (!ConfinedPath::isSafeName(name)) {
        refuse(parse::BAD_NAME, "refused entry name \"" + std::string(name) + "\"");
    }
    if (!names_.emplace(name).second) {
        refuse(parse::NAME_CONFLICT, "entry name given twice: " + std::string(name));
    }
    if (header_.entryCount == kMaxEntries) {
        refuse(parse::BAD_HEADER, "more entries than a pack holds");
    }
    ++header_.entryCount;
}

void PackWriter::put(std::string_view name, std::span<const std::uint8_t> plain, PutMethod method)
{
    claim(name);
    if (header_.totalPlain + plain.size() > kMaxTotalPlain) {
        refuse(parse::BAD_HEADER, "more plain bytes than a pack holds");
    }
    EntryRecord record;
    record.name = std::string(name);
    record.method = method;
    record.plainSize = plain.size();
    record.contentHash = xxhash32(plain);
    if (method == PutMethod::Stored) {
        record.storedSize = plain.size();
        write(encodeRecord(record));
        write(plain);
    } else {
        // Compressed in memory first, because the record that goes ahead of the data carries the
        // stored size.
        const Bytes stored = lz4Chunks(plain);
        record.storedSize = stored.size();
        write(encodeRecord(record));
        write(stored);
    }
    header_.totalPlain += plain.size();
}

void PackWriter::remove(std::string_view name)
{
    // Checked before claim(), so that a refused deletion neither uses up the name nor raises
    // entryCount.
    if (header_.kind != PackKind::Diff) {
        refuse(parse::BAD_ENTRY_KIND, "a full pack deletes nothing");
    }
    claim(name);
    EntryRecord record;
    record.kind = EntryKind::Delete;
    record.name = std::string(name);
    write(encodeRecord(record));
}

std::uint64_t PackWriter::finish()
{
    // Set before the header is written again, so that write() does not count it a second time.
    finished_ = true;
    if (header_.packLength > kMaxPackLength) {
        refuse(parse::BAD_HEADER, "the pack is longer than a pack may be");
    }
    const auto end = out_.tellp();
    out_.seekp(start_);
    write(encodeHeader(header_));
    // Back to the end, so that whatever the caller writes next does not land on the first record.
    out_.seekp(end);
    out_.flush();
    if (!out_) {
        throw PackError(PARSE_ERROR, parse::WRITE_FAILED, "pack writer: the output failed");
    }
    return header_.packLength;
}

void PackWriter::write(std::span<const std::uint8_t> bytes)
{
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!finished_) {
        header_.packLength += bytes.size();
    }
    if (!out_) {
        throw PackError(PARSE_ERROR, parse::WRITE_FAILED, "pack writer: the output failed");
    }
}

} // namespace vesk::native::resunpack
