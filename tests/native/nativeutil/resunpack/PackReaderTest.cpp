/*
 * Tests the pack reader against the writer and against packs broken on purpose. readAll drives a
 * PackReader over a byte buffer into a CollectSink, whole or in pieces, and faults come back as
 * PackError. Sample gives a valid pack of mixed files; the FaultCase table pairs each broken pack
 * with the code and level it must raise, and a shared test body also checks what reached the sink
 * before the fault.
 */
#include "native/nativeutil/resunpack/PackReader.hpp"

#include "native/nativeutil/resunpack/PackError.hpp"
#include "native/nativeutil/resunpack/PackWriter.hpp"
#include "native/nativeutil/resunpack/ResunpackCodes.hpp"
#include "native/nativeutil/resunpack/CollectSink.hpp"
#include "native/nativeutil/resunpack/PackFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

namespace vesk::native::resunpack {
namespace {

using testing::CollectSink;
using testing::Crafted;
using Plain = std::vector<std::uint8_t>;

Plain text(const std::string& s)
{
    return Plain(s.begin(), s.end());
}

// Pseudo-random bytes that LZ4 cannot shrink. The fixed seed makes them the same on every run.
Plain noise(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Plain out(size);
    for (auto& byte : out) {
        byte = static_cast<std::uint8_t>(random());
    }
    return out;
}

// Repeats a nine-byte word, so long inputs compress very well.
Plain repeating(std::size_t size)
{
    Plain out(size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>("resource "[i % 9]);
    }
    return out;
}

Bytes toBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Feeds the pack in pieces of `step` bytes (0: all at once), then ends the stream.
void readAll(const Bytes& pack, IPackSink& sink, std::size_t step = 0,
             std::optional<std::uint64_t> contentLength = std::nullopt)
{
    PackReader reader(sink);
    if (contentLength) {
        // The expected length is given before the first byte is fed.
        reader.expectLength(*contentLength);
    }
    const std::span<const std::uint8_t> all(pack);
    // Step 0 makes a single pass over the whole pack, and an empty pack makes none. The last piece
    // may be shorter: 100 bytes in steps of 37 go in as 37, 37 and 26.
    for (std::size_t at = 0; at < all.size(); at += step == 0 ? all.size() : step) {
        reader.feed(all.subspan(at, std::min(step == 0 ? all.size() : step, all.size() - at)));
    }
    // Needed even after the last byte, because only the end of the stream can show that data is
    // missing.
    reader.finish();
}

// Each file covers a different path: no content, data that does not compress, data that spans two
// full chunks and a partial third, and a file stored without compression.
struct Sample {
    std::map<std::string, Plain> files{{"empty.txt", {}},
                                       {"ui/top/image/top.jpg", noise(300'000, 7)},
                                       {"xml/long.xmlz", repeating(kChunkSize * 2 + 1000)},
                                       {"sound/se_001.mp3", text("plain stored bytes")}};
    Bytes pack;

    Sample()
    {
        std::stringstream out;
        PackWriter writer(out, PackKind::Diff, 7);
        for (const auto& [name, plain] : files) {
            writer.put(name, plain, name.ends_with(".mp3") ? PutMethod::Stored : PutMethod::Lz4);
        }
        // Allowed because the pack is a Diff.
        writer.remove("old/dir");
        const auto length = writer.finish();
        pack = toBytes(out.str());
        // EXPECT is used because googletest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(length, pack.size());
    }
};

TEST(PackReaderTest, ReadsWhatTheWriterWroteInPiecesOfAnySize)
{
    const Sample sample;
    // Step 1 splits every multi-byte field across feeds, so the reader must carry partial state
    // from call to call. The result has to be the same for each step.
    for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{37}, std::size_t{65536}}) {
        CollectSink sink;
        readAll(sample.pack, sink, step);
        EXPECT_EQ(sink.files, sample.files) << step;
        EXPECT_EQ(sink.ended.size(), sample.files.size());
        EXPECT_EQ(sink.deleted, std::vector<std::string>{"old/dir"});
        EXPECT_EQ(sink.header.kind, PackKind::Diff);
        EXPECT_EQ(sink.header.version, 7U);
        // Four puts and one delete; deletes count as entries too.
        EXPECT_EQ(sink.header.entryCount, 5U);
        EXPECT_EQ(sink.header.packLength, sample.pack.size());
    }
    CollectSink sink;
    readAll(sample.pack, sink, 0, sample.pack.size());
    EXPECT_EQ(sink.files.size(), 4U);
}

TEST(PackReaderTest, CompressesRepeatingFilesAndKeepsNoiseAsPlainChunks)
{
    const Sample sample;
    // The 18 is the length of "plain stored bytes".
    const std::size_t plain = kChunkSize * 2 + 1000 + 300'000 + 18;
    EXPECT_LT(sample.pack.size(), plain);
    // The noise alone keeps the pack above this size, while the repeating file must shrink enough
    // to outweigh the headers and records.
    EXPECT_GT(sample.pack.size(), 300'000U);
}

TEST(PackWriterTest, RefusesWhatAReaderWouldRefuse)
{
    std::stringstream out;
    PackWriter full(out, PackKind::Full, 1);
    const Plain one{1};
    // The NUL name is built with an explicit length, as a plain literal would stop at "a".
    for (const std::string& name : std::vector<std::string>{"../x", "/etc/x", "a/../../x",
                                                            std::string("a\0b", 3), std::string(1025, 'a')}) {
        EXPECT_THROW(full.put(name, one), PackError) << name;
    }
    // A valid put must still work after the refused ones. The same name again is then refused, and
    // so is a remove, because this pack is Full.
    full.put("a", one);
    EXPECT_THROW(full.put("a", one), PackError);
    EXPECT_THROW(full.remove("b"), PackError);
}

// Replaces the last four bytes with a fresh hash of everything before them. This lets a test alter
// an encoded record and still get past the reader's checksum to the check it aims at.
Bytes withRecordChecksumFixed(Bytes record)
{
    record.resize(record.size() - 4);
    putLe(record, xxhash32(record), 4);
    return record;
}

struct FaultCase {
    std::string name;
    std::function<Bytes()> pack;
    const char* code;
    int level;
    // Added to the real pack size to form the announced length; when absent, no length is
    // announced.
    std::optional<std::uint64_t> contentLengthDelta = std::nullopt;
};

class PackReaderFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PackReaderFaultTest, RefusesWithItsCodeAndLevelAndHandsNothingPastTheFault)
{
    const auto& fault = GetParam();
    const Bytes pack = fault.pack();
    CollectSink sink;
    std::optional<std::uint64_t> contentLength;
    if (fault.contentLengthDelta) {
        // Unsigned arithmetic wraps, so a delta of std::uint64_t(-1) announces one byte less than
        // the pack has.
        contentLength = pack.size() + *fault.contentLengthDelta;
    }
    try {
        readAll(pack, sink, 0, contentLength);
        FAIL() << "accepted";
    } catch (const PackError& error) {
        EXPECT_STREQ(error.code(), fault.code);
        EXPECT_EQ(error.level(), fault.level) << error.what();
    }
    // Passes when nothing was completed, as with header faults; otherwise only the good first
    // entry may have ended.
    for (const auto& name : sink.ended) {
        EXPECT_EQ(name, "ok") << "a refused entry was completed";
    }
    if (fault.level == parse::BAD_NAME) {
        EXPECT_EQ(sink.order, std::vector<std::string>{"ok"}) << "a refused name reached the sink";
    }
}

const std::string kOne = "1";

// The good entry comes first, so the test can show that the reader got as far as the bad name and
// stopped there.
Bytes unsafeName(const std::string& name)
{
    return Crafted().put("ok", kOne).put(name, kOne).bytes();
}

// Flips one bit in a finished pack, after the checksums were made, so they no longer match. The
// tweaks given to Crafted act before encoding and keep the checksums right.
Bytes flippedAt(Bytes pack, std::size_t at)
{
    pack[at] ^= 0x40;
    return pack;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PackReaderFaultTest,
    ::testing::Values(
        FaultCase{"bad_magic", [] { return flippedAt(Crafted().put("ok", kOne).bytes(), 0); }, PARSE_ERROR,
                  parse::BAD_MAGIC},
        FaultCase{"newer_version",
                  [] { return Crafted().put("ok", kOne).bytes([](PackHeader& h) { h.formatVersion = 2; }); },
                  PARSE_ERROR, parse::NEWER_VERSION},
        FaultCase{"header_checksum", [] { return flippedAt(Crafted().put("ok", kOne).bytes(), 9); },
                  STREAM_ERROR, stream::HEADER_CHECKSUM},
        FaultCase{"unknown_pack_kind",
                  [] { return Crafted().bytes([](PackHeader& h) { h.kind = static_cast<PackKind>(3); }); },
                  PARSE_ERROR, parse::BAD_HEADER},
        FaultCase{"count_past_cap",
                  [] { return Crafted().bytes([](PackHeader& h) { h.entryCount = kMaxEntries + 1; }); },
                  PARSE_ERROR, parse::BAD_HEADER},
        FaultCase{"name_dotdot", [] { return unsafeName("../x"); }, PARSE_ERROR, parse::BAD_NAME},
        FaultCase{"name_absolute", [] { return unsafeName("/etc/x"); }, PARSE_ERROR, parse::BAD_NAME},
        FaultCase{"name_climbing", [] { return unsafeName("a/../../x"); }, PARSE_ERROR, parse::BAD_NAME},
        FaultCase{"name_nul", [] { return unsafeName(std::string("a\0b", 3)); }, PARSE_ERROR,
                  parse::BAD_NAME},
        FaultCase{"name_backslash", [] { return unsafeName("a\\b"); }, PARSE_ERROR, parse::BAD_NAME},
        FaultCase{"name_drive", [] { return unsafeName("c:/x"); }, PARSE_ERROR, parse::BAD_NAME},
        FaultCase{"name_too_long", [] { return unsafeName(std::string(1025, 'a')); }, PARSE_ERROR,
                  parse::BAD_NAME},
        FaultCase{"segment_too_long", [] { return unsafeName("a/" + std::string(256, 'b')); }, PARSE_ERROR,
                  parse::BAD_NAME},
        FaultCase{
            "unknown_entry_kind",
            [] {
                Bytes record = encodeRecord(EntryRecord{EntryKind::Delete, "x"});
                // Byte 0 is the entry kind. Changing it breaks the checksum, which is why it is
                // recomputed on the next line.
                record[0] = 3;
                return Crafted(PackKind::Diff).put("ok", kOne).raw(withRecordChecksumFixed(record)).bytes();
            },
            PARSE_ERROR, parse::BAD_ENTRY_KIND},
        FaultCase{"delete_in_full_pack",
                  [] {
                      return Crafted()
                          .put("ok", kOne)
                          .raw(encodeRecord(EntryRecord{EntryKind::Delete, "x"}))
                          .bytes();
                  },
                  PARSE_ERROR, parse::BAD_ENTRY_KIND},
        FaultCase{"plain_past_total",
                  [] {
                      return Crafted().put("ok", kOne).put("big", "abcd").bytes([](PackHeader& h) {
                          // The first entry's 1 byte fits within 3, but the 4 bytes of "big" would
                          // make 5, so the second record is refused.
                          h.totalPlain = 3;
                      });
                  },
                  PARSE_ERROR, parse::PAST_TOTALS},
        FaultCase{"stored_past_length",
                  [] {
                      return Crafted()
                          .put("ok", kOne)
                          .put("big", "ab", [](EntryRecord& r) { r.storedSize = r.plainSize = 1000; })
                          .bytes([](PackHeader& h) { h.totalPlain = 2000; });
                  },
                  PARSE_ERROR, parse::PAST_TOTALS},
        FaultCase{"unknown_method",
                  [] {
                      return Crafted()
                          .put("ok", kOne)
                          .put("m", kOne, [](EntryRecord& r) { r.method = static_cast<PutMethod>(9); })
                          .bytes();
                  },
                  PARSE_ERROR, parse::BAD_STORAGE},
        FaultCase{"record_checksum",
                  [] {
                      auto pack = Crafted().put("ok", kOne).put("name", kOne).bytes();
                      // From the end come 1 content byte and 4 checksum bytes, so this position
                      // falls in the fields of the second record.
                      return flippedAt(pack, pack.size() - 10);
                  },
                  STREAM_ERROR, stream::RECORD_CHECKSUM},
        FaultCase{"content_checksum",
                  [] {
                      auto pack = Crafted().put("ok", kOne).put("name", "content").bytes();
                      // Hits the "n" near the end of "content", which lies outside the record and
                      // is covered by the content hash alone.
                      return flippedAt(pack, pack.size() - 2);
                  },
                  STREAM_ERROR, stream::CONTENT_CHECKSUM},
        FaultCase{"corrupt_lz4_chunk",
                  [] {
                      const Plain plain = repeating(1000);
                      Bytes stored;
                      // A stored LZ4 chunk starts with its length in four little-endian bytes. The
                      // length here is right, but the 12 bytes of 0xFF after it do not decode.
                      putLe(stored, 12, 4);
                      stored.insert(stored.end(), 12, 0xFF);
                      // Built after the chunk is filled, because it takes the stored size, 4 + 12
                      // = 16. The sizes and hash are truthful, so the broken block is the only
                      // fault.
                      EntryRecord record{EntryKind::Put, "z",           PutMethod::Lz4,
                                         plain.size(),   stored.size(), xxhash32(plain)};
                      Crafted pack;
                      pack.put("ok", kOne).raw(encodeRecord(record), plain.size());
                      // Must directly follow the record; raw has already counted the entry and its
                      // 1000 plain bytes.
                      pack.append(stored);
                      return pack.bytes();
                  },
                  STREAM_ERROR, stream::CORRUPT_BLOCK},
        FaultCase{"ends_early",
                  [] {
                      auto pack = Crafted().put("ok", kOne).put("name", "content").bytes();
                      // Drops 3 of the 7 content bytes while the header still gives the full
                      // length.
                      pack.resize(pack.size() - 3);
                      return pack;
                  },
                  STREAM_SHORT_ERROR, length::BODY},
        FaultCase{"trailing_bytes",
                  [] {
                      auto pack = Crafted().put("ok", kOne).bytes();
                      // The header's length was fixed before this byte was added, so it lies past
                      // the declared end.
                      pack.push_back(0);
                      return pack;
                  },
                  EXCESSIVE_DATA_ERROR, length::BODY},
        FaultCase{"content_length_shorter", [] { return Crafted().put("ok", kOne).bytes(); },
                  STREAM_SHORT_ERROR, length::CONTENT_LENGTH, std::uint64_t(-1)},
        FaultCase{"content_length_longer", [] { return Crafted().put("ok", kOne).bytes(); },
                  EXCESSIVE_DATA_ERROR, length::CONTENT_LENGTH, 1},
        FaultCase{"totals_not_reached",
                  [] { return Crafted().put("ok", kOne).bytes([](PackHeader& h) { h.totalPlain = 5; }); },
                  PARSE_ERROR, parse::TOTALS_MISMATCH}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

} // namespace
} // namespace vesk::native::resunpack
