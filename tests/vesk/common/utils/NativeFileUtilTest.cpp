/*
 * Checks the readers for compressed text and for RQZ headers, and the text loading built on top of
 * them. The first tests feed hand-made bytes to the readers, so that each header field and each
 * kind of damage can be set on its own. The last one sends loadText through a loader that records
 * its requests and completes at once, which shows both what is asked of the loader and what
 * reaches the caller's handler.
 */
#include "vesk/common/timeline/TimelineFileUtil.hpp"
#include "vesk/common/utils/NativeFileUtil.hpp"
#include "vesk/io/NativeConstants.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "engine/app/Error.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>
#include <lz4.h>

#include <fstream>

namespace vesk::common {
namespace {

// Puts the header in front of the block with its lowest byte first, so 0x4000000A becomes 0A 00 00
// 40.
std::vector<std::uint8_t> withHeader(std::uint32_t header, std::span<const std::uint8_t> block)
{
    std::vector<std::uint8_t> file = {
        static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8U),
        static_cast<std::uint8_t>(header >> 16U), static_cast<std::uint8_t>(header >> 24U)};
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// A block made by plain LZ4, not by our writer.
std::vector<std::uint8_t> lz4Block(const std::string& plain)
{
    // The buffer starts at LZ4's worst case, 26 bytes for ten characters, because data that does
    // not compress grows a little. It is then cut to the size actually written, as stray bytes at
    // the end would spoil the cases below.
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(plain.size()))));
    const int size = LZ4_compress_default(plain.data(), reinterpret_cast<char*>(block.data()),
                                          static_cast<int>(plain.size()), static_cast<int>(block.size()));
    block.resize(static_cast<std::size_t>(size));
    return block;
}

// Only engine::Error becomes text. Any other exception leaves this function and fails the test.
std::string errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const engine::Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ZReaderTest, HeaderTable)
{
    const std::string ten = "0123456789";
    const auto block = lz4Block(ten);
    struct Case {
        std::uint32_t header;
        std::vector<std::uint8_t> block;
        std::string expected;
    };
    // The top two bits must read 01 and the remaining 30 give the plain size. Every other pattern
    // of those bits is refused, as is a size one too small or one too large, a block without its
    // last byte, and the largest size that 30 bits can hold.
    const std::vector<Case> cases = {
        {0x00000000U | 10U, block, "Invalid file format: a.xmlz"},
        {0x80000000U | 10U, block, "Invalid file format: a.xmlz"},
        {0xC0000000U | 10U, block, "Invalid file format: a.xmlz"},
        {0x40000000U | 10U, block, ten},
        {0x40000000U | 9U, block, "Invalid file format: a.xmlz"},
        {0x40000000U | 11U, block, "Invalid file format: a.xmlz"},
        {0x40000000U | 10U, {block.begin(), block.end() - 1}, "Invalid file format: a.xmlz"},
        {0x40000000U | 0x3FFFFFFFU, block, "Invalid file format: a.xmlz"},
    };
    for (const auto& c : cases) {
        const auto file = withHeader(c.header, c.block);
        std::string got;
        try {
            got = NativeFileUtil::readZ(file, "a.xmlz");
        } catch (const engine::Error& e) {
            got = e.what();
        }
        // The header is added in hex so that a failing row can be found in the table.
        EXPECT_EQ(got, c.expected) << std::hex << c.header;
    }
    // Empty content is valid and comes back as an empty string, whereas two bytes cannot even hold
    // the four-byte header and are an error.
    EXPECT_EQ(NativeFileUtil::readZ(native::ZContainer::write({}), "e.txtz"), "");
    EXPECT_EQ(errorOf([] {
                  (void)NativeFileUtil::readZ(std::vector<std::uint8_t>{0x40, 0}, "s.xmlz");
              }),
              "Invalid file format: s.xmlz");
}

TEST(RqzSizeTest, ReadsTheHeaderAndFailsOnAShortFile)
{
    const vesk::testing::TempDirectory dir{"rqzsize"};
    std::filesystem::create_directories(dir.path());
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned.
    const auto write = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        std::ofstream(dir.path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.path() / name;
    };
    // The first four bytes are skipped. The next four are a little-endian float, 0x40000000 or
    // 2.0, followed by two 16-bit numbers with the low byte first: 00 01 is 256 and 80 00 is 128.
    // The three bytes after that lie past the 12-byte header and do not matter.
    const auto size = TimelineFileUtil::getRQZSize(
        write("a.rqz", {9, 9, 9, 9, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0x80, 0x00, 1, 2, 3}));
    EXPECT_EQ(size.scale, 2.0);
    EXPECT_EQ(size.size.x, 256.0F);
    EXPECT_EQ(size.size.y, 128.0F);
    // Eleven bytes are one short of a full header.
    EXPECT_EQ(errorOf([&] {
                  (void)TimelineFileUtil::getRQZSize(write("s.rqz", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
              }),
              "Error #2030: End of file was encountered.");
    // A directory cannot be read as a file. Only the fact that an engine::Error is raised counts
    // here, not its wording.
    EXPECT_NE(errorOf([&] { (void)TimelineFileUtil::getRQZSize(dir.path()); }), "no error");
}

// Runs the completion inside load, so the handler's results are there as soon as loadText returns.
// For the compressed type it unpacks the container itself and passes on the container's error
// number; for other types it hands over the raw bytes.
class RecordingLoader : public IRawFileLoader {
public:
    void load(const std::string& path, int type, Completion done) override
    {
        requests.emplace_back(path, type);
        RawLoadResult result;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
        if (type == io::NativeConstants::FILE_TYPE_COMPRESSED) {
            result.errorNumber = native::toInt(native::ZContainer::read(file, result.data));
        } else {
            result.data.assign(file.begin(), file.end());
        }
        done(std::move(result));
    }
    std::vector<std::pair<std::string, int>> requests;
};

TEST(LoadTextTest, PicksTheContainerByTheResolvedNameAndPassesTheCallersPath)
{
    const vesk::testing::TempDirectory dir{"loadtext"};
    // The directories must be set before the resource directory is initialised, and only then is
    // its path asked for.
    utils::AssetUtil::setDirectories({dir.path(), dir.path(), std::nullopt, "1.0.0"});
    utils::AssetUtil::initNativeResDir();
    const std::filesystem::path res = utils::AssetUtil::resDir();
    std::filesystem::create_directories(res / "text/home");
    // Four characters of three UTF-8 bytes each, so 12 bytes go into the container and must come
    // back unchanged.
    const std::string terms = "利用規約";
    const auto packed = native::ZContainer::write(
        std::span(reinterpret_cast<const std::uint8_t*>(terms.data()), terms.size()));
    std::ofstream(res / "text/home/terms.txtz", std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));

    RecordingLoader loader;
    std::vector<std::pair<std::string, std::optional<std::string>>> calls;
    const auto handler = [&](const std::string& path, std::optional<std::string> text) {
        calls.emplace_back(path, std::move(text));
    };
    // Only terms.txtz exists on disk. The .txt request is resolved to it and read as compressed,
    // yet the handler still receives the path as the caller wrote it.
    NativeFileUtil::loadText(loader, "text/home/terms.txt", handler);
    NativeFileUtil::loadText(loader, "text/home/terms.txtz", handler);
    NativeFileUtil::loadText(loader, "text/home/missing.txtz", handler);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::pair<std::string, std::optional<std::string>>{"text/home/terms.txt", terms}));
    EXPECT_EQ(calls[1].second, terms);
    // A missing file reaches the handler as no text, not as an error. The loader saw just two
    // requests, so the third ended before it got there.
    EXPECT_EQ(calls[2],
              (std::pair<std::string, std::optional<std::string>>{"text/home/missing.txtz", std::nullopt}));
    ASSERT_EQ(loader.requests.size(), 2u);
    EXPECT_EQ(loader.requests[0].second, io::NativeConstants::FILE_TYPE_COMPRESSED);
}

} // namespace
} // namespace vesk::common
