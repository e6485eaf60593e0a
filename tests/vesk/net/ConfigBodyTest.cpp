/*
 * Checks that a packed configuration body can be verified and unpacked again, and that damaged
 * input is refused. The checksum test takes the whole body, while decompression takes only what
 * follows the first four bytes.
 */
#include "vesk/net/ConfigBody.hpp"

#include <gtest/gtest.h>

namespace vesk::net {
namespace {

const std::string XML = "<config><app version=\"1.0.0\" href=\"\"/><ws><host>127.0.0.1</host></ws></config>";

TEST(ConfigBodyTest, PackedBodyChecksAndDecompressesBack)
{
    const auto body = ConfigBody::pack(XML);
    ASSERT_TRUE(ConfigBody::checksumMatches(body));
    EXPECT_EQ(ConfigBody::decompress(std::span(body).subspan(4)), XML);
}

TEST(ConfigBodyTest, ATamperedByteFailsTheChecksum)
{
    auto body = ConfigBody::pack(XML);
    body[10] ^= 0x01;
    EXPECT_FALSE(ConfigBody::checksumMatches(body));
    // Three bytes are too short for the four-byte prefix, which must give false.
    EXPECT_FALSE(ConfigBody::checksumMatches(std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(ConfigBodyTest, RefusesBrokenOversizedAndShortStreams)
{
    auto body = ConfigBody::pack(XML);
    const std::vector<std::uint8_t> lzma(body.begin() + 4, body.end());

    auto broken = lzma;
    broken.resize(broken.size() / 2);
    EXPECT_THROW((void)ConfigBody::decompress(broken), ConfigBodyError);

    auto huge = lzma;
    // The little-endian size field starts at byte 5, so byte 8 is its fourth: 0x10 shifted left by
    // 24 bits is 268435456.
    huge[5 + 3] = 0x10; // declares 256 MiB
    EXPECT_THROW((void)ConfigBody::decompress(huge), ConfigBodyError);

    // One byte short of the 13-byte header.
    EXPECT_THROW((void)ConfigBody::decompress(std::vector<std::uint8_t>(12, 0)), ConfigBodyError);

    auto garbage = lzma;
    for (std::size_t i = 13; i < garbage.size(); ++i) {
        garbage[i] = 0xFF;
    }
    EXPECT_THROW((void)ConfigBody::decompress(garbage), ConfigBodyError);
}

} // namespace
} // namespace vesk::net
