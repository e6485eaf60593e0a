/*
 * Parses a resource pack with a state machine that feed() drives. Fixed-size parts are gathered in
 * buffer_ until whole, stored data goes to the sink in whatever pieces arrive, and an LZ4 chunk is
 * decompressed once all of it is there. The path is the header, then for each entry a prefix, the
 * rest of its record and, for a put, its data. storedLeft_ and plainLeft_ count down the open
 * entry, while consumed_ and plainSeen_ add up towards the header's totals, which must match
 * exactly before the state becomes Done.
 */
#include "native/nativeutil/resunpack/PackReader.hpp"

#include "native/common/ConfinedPath.hpp"
#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"

#include <lz4.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace vesk::native::resunpack {
namespace {

// The kind byte and the two-byte name length, which are enough to work out the size of the whole
// record.
constexpr std::size_t kRecordPrefix = 3;

[[noreturn]] void fail(const char* code, int level, const std::string& message)
{
    throw PackError(code, level, "pack: " + message);
}

// LZ4_compressBound takes an int and answers 0 for sizes past LZ4's limit; the callers here pass
// kChunkSize or less.
std::uint64_t lz4Bound(std::uint64_t plain)
{
    return static_cast<std::uint64_t>(LZ4_compressBound(static_cast<int>(plain)));
}

} // namespace

// Owns the xxHash state, so copying is deleted: two owners would free it twice. It is defined here
// so that the header needs no xxhash.h.
struct PackReader::HashState {
    XXH32_state_t* state = XXH32_createState();
    HashState() = default;
    HashState(const HashState&) = delete;
    HashState& operator=(const HashState&) = delete;
    ~HashState() { XXH32_freeState(state); }
};

void PackReader::HashDeleter::operator()(HashState* state) const
{
    delete state;
}

PackReader::PackReader(IPackSink& sink) : sink_(sink), hash_(new HashState)
{
    if (hash_->state == nullptr) {
        throw std::bad_alloc();
    }
}

// Each pass takes at least one byte, so the loop ends; a piece may hold several entries or stop in
// the middle of a field. Once the state is Done one further byte is an error, while empty input is
// still accepted.
void PackReader::feed(std::span<const std::uint8_t> input)
{
    while (!input.empty()) {
        switch (state_) {
        case State::Header:
            if (gather(input, kHeaderSize)) {
                readHeader();
            }
            break;
        case State::RecordPrefix:
            if (gather(input, kRecordPrefix)) {
                readRecordPrefix();
            }
            break;
        case State::Record:
            if (gather(input, want_)) {
                readRecord();
            }
            break;
        case State::StoredData:
            takeStored(input);
            break;
        case State::ChunkHead:
            if (gather(input, 4)) {
                readChunkHead();
            }
            break;
        case State::ChunkBody:
            takeChunkBody(input);
            break;
        case State::Done:
            fail(EXCESSIVE_DATA_ERROR, length::BODY, "bytes after the pack's length");
        }
    }
}

void PackReader::finish() const
{
    if (state_ != State::Done) {
        fail(STREAM_SHORT_ERROR, length::BODY, "the stream ended before the pack's length");
    }
}

void PackReader::take(std::span<const std::uint8_t>& input, std::size_t count)
{
    input = input.subspan(count);
    consumed_ += count;
}

// buffer_ must not hold more than want bytes on entry, or the subtraction wraps; handlers keep to
// this by clearing it or raising want_. With want 4, one byte held and ten arriving, three are
// taken and seven stay in input.
bool PackReader::gather(std::span<const std::uint8_t>& input, std::size_t want)
{
    const std::size_t count = std::min(want - buffer_.size(), input.size());
    buffer_.insert(buffer_.end(), input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
    take(input, count);
    return buffer_.size() == want;
}

void PackReader::readHeader()
{
    const std::span<const std::uint8_t> bytes(buffer_);
    // Magic and version are checked before the checksum, so that a foreign file or another format
    // version gets its own error instead of a checksum mismatch.
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        fail(PARSE_ERROR, parse::BAD_MAGIC, "not a resource pack");
    }
    PackHeader header;
    header.formatVersion = static_cast<std::uint16_t>(getLe(bytes, 4, 2));
    if (header.formatVersion != kFormatVersion) {
        fail(PARSE_ERROR, parse::NEWER_VERSION, "format version " + std::to_string(header.formatVersion));
    }
    if (getLe(bytes, 32, 4) != xxhash32(bytes.first(32))) {
        fail(STREAM_ERROR, stream::HEADER_CHECKSUM, "header checksum mismatch");
    }
    const auto kind = getLe(bytes, 6, 1);
    header.kind = static_cast<PackKind>(kind);
    header.flags = static_cast<std::uint8_t>(getLe(bytes, 7, 1));
    header.version = static_cast<std::uint32_t>(getLe(bytes, 8, 4));
    header.entryCount = static_cast<std::uint32_t>(getLe(bytes, 12, 4));
    header.totalPlain = getLe(bytes, 16, 8);
    header.packLength = getLe(bytes, 24, 8);
    const bool kindKnown = kind == static_cast<std::uint8_t>(PackKind::Full) ||
                           kind == static_cast<std::uint8_t>(PackKind::Diff);
    // The smallest record is a delete with a one-byte name, so a pack length too short for
    // entryCount of those is refused before any entry is read.
    if (!kindKnown || header.flags != 0 || header.entryCount > kMaxEntries ||
        header.totalPlain > kMaxTotalPlain || header.packLength > kMaxPackLength ||
        header.packLength < kHeaderSize + header.entryCount * recordSize(EntryKind::Delete, 1)) {
        fail(PARSE_ERROR, parse::BAD_HEADER, "header field out of range");
    }
    // Without an announced length neither comparison applies. Both come before onHeader(), so the
    // sink hears nothing of a pack whose length disagrees.
    if (expected_ && *expected_ < header.packLength) {
        fail(STREAM_SHORT_ERROR, length::CONTENT_LENGTH, "Content-Length shorter than the pack");
    }
    if (expected_ && *expected_ > header.packLength) {
        fail(EXCESSIVE_DATA_ERROR, length::CONTENT_LENGTH, "Content-Length longer than the pack");
    }
    header_ = header;
    buffer_.clear();
    sink_.onHeader(header);
    nextEntryOrDone();
}

// A pack with no entries goes from its header straight to Done. The checks on each entry only keep
// the sums from passing the totals; falling short, as with totalPlain 100 and entries of 60 and
// 30, shows up here.
void PackReader::nextEntryOrDone()
{
    buffer_.clear();
    if (entriesSeen_ < header_->entryCount) {
        state_ = State::RecordPrefix;
        return;
    }
    if (plainSeen_ != header_->totalPlain || consumed_ != header_->packLength) {
        fail(PARSE_ERROR, parse::TOTALS_MISMATCH, "the entries do not add up to the header's totals");
    }
    state_ = State::Done;
}

// Leaves the prefix in buffer_, because the record's checksum covers it and readRecord() reads the
// name length from it again.
void PackReader::readRecordPrefix()
{
    const std::span<const std::uint8_t> bytes(buffer_);
    const auto kind = getLe(bytes, 0, 1);
    const bool isPut = kind == static_cast<std::uint8_t>(EntryKind::Put);
    const bool isDelete = kind == static_cast<std::uint8_t>(EntryKind::Delete);
    if (!isPut && !(isDelete && header_->kind == PackKind::Diff)) {
        fail(PARSE_ERROR, parse::BAD_ENTRY_KIND, "entry kind " + std::to_string(kind));
    }
    entryKind_ = static_cast<EntryKind>(kind);
    const auto nameLength = static_cast<std::size_t>(getLe(bytes, 1, 2));
    // This length is used before the record's checksum can be tested, so the cap also limits how
    // much buffer_ gathers on its word.
    if (nameLength == 0 || nameLength > ConfinedPath::kMaxNameLength) {
        fail(PARSE_ERROR, parse::BAD_NAME, "entry name length " + std::to_string(nameLength));
    }
    want_ = recordSize(entryKind_, nameLength);
    // Both consumed_ and want_ count the prefix, so it is taken off once. With a pack length of
    // 100, 90 bytes consumed and want_ 14, 87 + 14 = 101 is refused.
    if (consumed_ - kRecordPrefix + want_ > header_->packLength) {
        fail(PARSE_ERROR, parse::PAST_TOTALS, "entry record past the pack's length");
    }
    state_ = State::Record;
}

void PackReader::readRecord()
{
    const std::span<const std::uint8_t> bytes(buffer_);
    const std::size_t body = bytes.size() - 4;
    if (getLe(bytes, body, 4) != xxhash32(bytes.first(body))) {
        fail(STREAM_ERROR, stream::RECORD_CHECKSUM, "entry record checksum mismatch");
    }
    const auto nameLength = static_cast<std::size_t>(getLe(bytes, 1, 2));
    EntryRecord record;
    record.kind = entryKind_;
    record.name.assign(reinterpret_cast<const char*>(bytes.data()) + kRecordPrefix, nameLength);
    if (!ConfinedPath::isSafeName(record.name)) {
        fail(PARSE_ERROR, parse::BAD_NAME, "refused entry name");
    }
    ++entriesSeen_;
    if (record.kind == EntryKind::Delete) {
        sink_.onDelete(record.name);
        nextEntryOrDone();
        return;
    }
    // After a name of 5 bytes the method is at 8, the plain size at 9, the stored size at 17 and
    // the content hash at 25.
    const std::size_t at = kRecordPrefix + nameLength;
    const auto method = getLe(bytes, at, 1);
    record.plainSize = getLe(bytes, at + 1, 8);
    record.storedSize = getLe(bytes, at + 9, 8);
    record.contentHash = static_cast<std::uint32_t>(getLe(bytes, at + 17, 4));
    // Subtracting keeps huge sizes from overflowing a sum. The differences cannot wrap, since the
    // earlier checks hold plainSeen_ and consumed_ within the totals.
    if (record.plainSize > header_->totalPlain - plainSeen_ ||
        record.storedSize > header_->packLength - consumed_) {
        fail(PARSE_ERROR, parse::PAST_TOTALS, "entry sizes past the header's totals");
    }
    const std::uint64_t chunks = chunkCount(record.plainSize);
    if (method == static_cast<std::uint8_t>(PutMethod::Stored)) {
        if (record.storedSize != record.plainSize) {
            fail(PARSE_ERROR, parse::BAD_STORAGE, "stored entry with differing sizes");
        }
    } else if (method == static_cast<std::uint8_t>(PutMethod::Lz4)) {
        // Each chunk costs a four-byte head and may grow by LZ4's worst case for a full chunk.
        // Three chunks thus need at least 12 stored bytes, whatever they hold.
        const std::uint64_t most = record.plainSize + chunks * (4 + lz4Bound(kChunkSize) - kChunkSize);
        if (record.storedSize < chunks * 4 || record.storedSize > most) {
            fail(PARSE_ERROR, parse::BAD_STORAGE, "LZ4 entry with impossible sizes");
        }
    } else {
        fail(PARSE_ERROR, parse::BAD_STORAGE, "storage method " + std::to_string(method));
    }
    record.method = static_cast<PutMethod>(method);
    plainSeen_ += record.plainSize;
    storedLeft_ = record.storedSize;
    plainLeft_ = record.plainSize;
    XXH32_reset(hash_->state, kXxhashSeed);
    entry_ = record;
    sink_.onPutBegin(entry_);
    buffer_.clear();
    // An empty file has no data bytes to drive feed() any further, so it is ended here, with its
    // checksum still compared.
    if (plainLeft_ == 0) {
        endPut();
    } else {
        state_ = entry_.method == PutMethod::Stored ? State::StoredData : State::ChunkHead;
    }
}

// The sink gets these bytes before the entry's checksum is known, so it may rely on them only
// after onPutEnd(). The span views the input or plain_, both reused later, so it holds for the
// call only.
void PackReader::emitPlain(std::span<const std::uint8_t> plain)
{
    XXH32_update(hash_->state, plain.data(), plain.size());
    sink_.onPutData(plain);
}

void PackReader::takeStored(std::span<const std::uint8_t>& input)
{
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(storedLeft_, input.size()));
    emitPlain(input.first(count));
    take(input, count);
    storedLeft_ -= count;
    plainLeft_ -= count;
    if (storedLeft_ == 0) {
        endPut();
    }
}

void PackReader::readChunkHead()
{
    const auto word = static_cast<std::uint32_t>(getLe(buffer_, 0, 4));
    buffer_.clear();
    storedLeft_ -= 4;
    chunkRaw_ = (word & kRawChunkFlag) != 0;
    chunkLength_ = word & ~kRawChunkFlag;
    // Every chunk but the last stands for kChunkSize plain bytes and the last for the remainder,
    // which is why a head carries only the stored length.
    chunkPlain_ = std::min<std::uint64_t>(plainLeft_, kChunkSize);
    const bool fits =
        chunkRaw_ ? chunkLength_ == chunkPlain_ : chunkLength_ > 0 && chunkLength_ <= lz4Bound(chunkPlain_);
    // The last condition refuses a chunk that uses up the stored bytes while plain bytes are still
    // due, since no later chunk could supply them.
    if (!fits || chunkLength_ > storedLeft_ || (chunkLength_ == storedLeft_ && plainLeft_ > chunkPlain_)) {
        fail(PARSE_ERROR, parse::BAD_STORAGE, "chunk length out of range");
    }
    state_ = State::ChunkBody;
}

// Raw chunks pass through piece by piece. An LZ4 block has to be whole before it can be
// decompressed, so a split one waits in buffer_ over several calls.
void PackReader::takeChunkBody(std::span<const std::uint8_t>& input)
{
    if (chunkRaw_) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(chunkLength_, input.size()));
        emitPlain(input.first(count));
        take(input, count);
        chunkLength_ -= static_cast<std::uint32_t>(count);
        storedLeft_ -= count;
        plainLeft_ -= count;
        if (chunkLength_ == 0) {
            endEntry();
        }
        return;
    }
    std::span<const std::uint8_t> block;
    // A block that lies whole in the input is decompressed from there without a copy; take() only
    // moves the span on, so block stays valid.
    if (buffer_.empty() && input.size() >= chunkLength_) {
        block = input.first(chunkLength_);
        take(input, chunkLength_);
    } else if (gather(input, chunkLength_)) {
        block = buffer_;
    } else {
        return;
    }
    plain_.resize(static_cast<std::size_t>(chunkPlain_));
    const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()),
                                             reinterpret_cast<char*>(plain_.data()),
                                             static_cast<int>(block.size()), static_cast<int>(plain_.size()));
    // Output shorter than expected counts as corrupt too, not just a decoder error.
    if (produced < 0 || static_cast<std::uint64_t>(produced) != chunkPlain_) {
        fail(STREAM_ERROR, stream::CORRUPT_BLOCK, "corrupt LZ4 chunk");
    }
    storedLeft_ -= chunkLength_;
    plainLeft_ -= chunkPlain_;
    // Cleared only now, because block may be a view of buffer_.
    buffer_.clear();
    emitPlain(plain_);
    endEntry();
}

// Runs after each chunk, not just the entry's last, and chooses between another chunk head and the
// end of the put. Fewer than four stored bytes cannot hold another head.
void PackReader::endEntry()
{
    if (plainLeft_ == 0) {
        if (storedLeft_ != 0) {
            fail(PARSE_ERROR, parse::BAD_STORAGE, "stored bytes after the entry's last chunk");
        }
        endPut();
        return;
    }
    if (storedLeft_ < 4) {
        fail(PARSE_ERROR, parse::BAD_STORAGE, "entry ends before its last chunk");
    }
    state_ = State::ChunkHead;
}

void PackReader::endPut()
{
    if (XXH32_digest(hash_->state) != entry_.contentHash) {
        fail(STREAM_ERROR, stream::CONTENT_CHECKSUM, "checksum mismatch in " + entry_.name);
    }
    sink_.onPutEnd();
    nextEntryOrDone();
}

} // namespace vesk::native::resunpack
