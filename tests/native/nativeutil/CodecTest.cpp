/*
 * Checks three codecs from both sides. Good data goes through the writer or the JPEG fixture, then
 * the reader, and is compared with the source. Bad data starts as a good file that malformedCases
 * damages in one place, or as a few made-up bytes, and MalformedInputTest runs the resulting
 * closures one by one. Outputs in the failure cases start out filled, so an empty result proves
 * that the codec cleared them.
 */
#include "native/nativeutil/JpegDecoder.hpp"
#include "native/nativeutil/RqzContainer.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include "native/nativeutil/JpegFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vesk::native {
namespace {

Bytes toBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Fills the bytes with a repeatable pattern, 0, 7, 14, 21 and so on modulo 251. That period is not
// a multiple of 4, so neighbouring pixels differ and a shifted or swapped channel shows up.
Bytes sampleRgba(std::uint32_t width, std::uint32_t height)
{
    Bytes pixels(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    return pixels;
}

// Overwrites four bytes in place, lowest byte first: 3004 (0x0BBC) becomes BC 0B 00 00. The caller
// must make sure that at + 3 lies inside the buffer.
void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST(ZContainerTest, RoundTripsExactBytes)
{
    const std::string xml = "<?xml version=\"1.0\"?><root a=\"1\">" + std::string(5000, 'x') + "</root>";
    const Bytes file = ZContainer::write(toBytes(xml));
    // The header is a little-endian word, so byte 3 holds its top bits. They must read 01; the 30
    // bits below carry the plain size.
    EXPECT_EQ(file[3] & 0xC0, 0x40);
    Bytes plain;
    ASSERT_EQ(ZContainer::read(file, plain), NativeError::None);
    EXPECT_EQ(std::string(plain.begin(), plain.end()), xml);
}

TEST(ZContainerTest, EmptyPlainRoundTrips)
{
    // Starts non-empty, so the test fails if read succeeds without clearing old contents.
    Bytes plain{1, 2, 3};
    ASSERT_EQ(ZContainer::read(ZContainer::write({}), plain), NativeError::None);
    EXPECT_TRUE(plain.empty());
}

TEST(RqzContainerTest, RoundTripsPixelsScaleAndStraightAlpha)
{
    Bytes pixels = sampleRgba(3, 2);
    // A half-transparent pixel keeps its colour as given: no premultiplication.
    pixels[0] = 200;
    // With alpha 128, premultiplying would turn the 200 in the first channel into about 100, so
    // the exact comparison below would catch it.
    pixels[1] = 100;
    pixels[2] = 50;
    pixels[3] = 128;
    const Bytes file = RqzContainer::write(pixels, 3, 2, 0.5F);
    BgraImage image;
    ASSERT_EQ(RqzContainer::read(file, image), NativeError::None);
    EXPECT_EQ(image.width, 3U);
    EXPECT_EQ(image.height, 2U);
    EXPECT_FLOAT_EQ(image.scale, 0.5F);
    EXPECT_EQ(image.pixels, pixels);
}

TEST(RqzContainerTest, WriterRefusesWhatTheReaderWould)
{
    // One rule is broken per call: a zero width, then 8 bytes of pixels where 1 x 1 needs 4, then
    // a zero scale.
    EXPECT_THROW((void)RqzContainer::write(sampleRgba(1, 1), 0, 1, 1.0F), std::invalid_argument);
    EXPECT_THROW((void)RqzContainer::write(sampleRgba(2, 1), 1, 1, 1.0F), std::invalid_argument);
    EXPECT_THROW((void)RqzContainer::write(sampleRgba(1, 1), 1, 1, 0.0F), std::invalid_argument);
}

TEST(JpegDecoderTest, DecodesGradientToOpaqueBgraWithinTolerance)
{
    constexpr unsigned width = 64;
    constexpr unsigned height = 40;
    const auto jpeg = testing::gradientJpeg(width, height);
    const auto rgb = testing::gradientRgb(width, height);
    BgraImage image;
    ASSERT_EQ(JpegDecoder::decode(jpeg, image), NativeError::None);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    EXPECT_FLOAT_EQ(image.scale, 1.0F);
    ASSERT_EQ(image.pixels.size(), std::size_t{width} * height * 4);
    // JPEG is lossy, so the test keeps the largest difference over the colour channels and allows
    // up to 12. The source is RGB and the output BGRA, hence the crossed indexes 0 and 2. Alpha
    // must be exactly 255.
    int worst = 0;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        const auto* bgra = &image.pixels[i * 4];
        const auto* src = &rgb[i * 3];
        worst = std::max(
            {worst, std::abs(bgra[0] - src[2]), std::abs(bgra[1] - src[1]), std::abs(bgra[2] - src[0])});
        ASSERT_EQ(bgra[3], 255);
    }
    EXPECT_LE(worst, 12);
}

// Every malformed input gives a non-zero error and an empty result.
struct Malformed {
    std::string name;
    // Decodes, and tells whether the decoder's output was left empty.
    std::function<std::pair<NativeError, bool>()> decode;
};

// Builds one good file per format and derives most cases from it, so a refusal can be traced to a
// single change. The helper lambdas take the file by value: the good copies stay intact, and each
// closure owns its bytes after this function returns.
std::vector<Malformed> malformedCases()
{
    const Bytes goodZ = ZContainer::write(toBytes(std::string(3000, 'a') + "tail"));
    const Bytes goodRqz = RqzContainer::write(sampleRgba(8, 8), 8, 8, 1.0F);
    const auto goodJpeg = testing::gradientJpeg(32, 32);
    auto z = [](Bytes file) {
        return [file] {
            Bytes out{9, 9};
            const NativeError error = ZContainer::read(file, out);
            return std::pair{error, out.empty()};
        };
    };
    auto image = [](auto decoder, Bytes file) {
        return [decoder, file] {
            BgraImage out;
            // Stale pixels from before the call; a decoder that fails without clearing them makes
            // the case fail.
            out.pixels.assign(4, 9);
            const NativeError error = decoder(file, out);
            return std::pair{error, out.pixels.empty()};
        };
    };
    auto rqz = [image](Bytes file) { return image(&RqzContainer::read, std::move(file)); };
    auto jpeg = [image](Bytes file) { return image(&JpegDecoder::decode, std::move(file)); };
    auto withLe32 = [](Bytes file, std::size_t at, std::uint32_t value) {
        putLe32(file, at, value);
        return file;
    };
    auto withU16 = [](Bytes file, std::size_t at, std::uint16_t value) {
        file[at] = static_cast<std::uint8_t>(value);
        file[at + 1] = static_cast<std::uint8_t>(value >> 8U);
        return file;
    };
    auto cut = [](const Bytes& file, std::size_t size) {
        return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    };
    // A match that reaches back before the start of the output.
    auto corrupt = [](Bytes file, std::size_t at) {
        // Read as LZ4, 0x0F is a token with no literals and a long match, and FF FF is its offset,
        // 65535. Nothing has been output yet, so the match has no source.
        file[at] = 0x0F;
        file[at + 1] = 0xFF;
        file[at + 2] = 0xFF;
        return file;
    };
    // The z cases rely on goodZ holding 3004 plain bytes (3000 + 4), so 3005 and 3003 miss by one.
    // The RQZ offsets are scale at 4, width at 8, height at 10 and payload at 12. Width 9 asks for
    // 9 * 8 * 4 = 288 bytes where the payload holds 256.
    return {
        {"z_short_header", z(Bytes{0x10, 0x00})},
        {"z_top_bits_00", z(withLe32(goodZ, 0, 3004))},
        {"z_top_bits_11", z(withLe32(goodZ, 0, 0xC0000000U | 3004))},
        {"z_top_bits_10", z(withLe32(goodZ, 0, 0x80000000U | 3004))},
        {"z_size_over_cap", z(withLe32(goodZ, 0, 0x40000000U | 0x3FFFFFFFU))},
        {"z_size_too_large", z(withLe32(goodZ, 0, 0x40000000U | 3005))},
        {"z_size_too_small", z(withLe32(goodZ, 0, 0x40000000U | 3003))},
        {"z_truncated_block", z(cut(goodZ, goodZ.size() - 3))},
        {"z_corrupt_block", z(corrupt(goodZ, 4))},
        {"z_no_block", z(cut(goodZ, 4))},
        {"rqz_short_header", rqz(cut(goodRqz, 11))},
        {"rqz_bad_magic", rqz(withLe32(goodRqz, 0, 0x01020304))},
        {"rqz_width_0", rqz(withU16(goodRqz, 8, 0))},
        {"rqz_height_0", rqz(withU16(goodRqz, 10, 0))},
        {"rqz_width_over_cap", rqz(withU16(goodRqz, 8, 8193))},
        {"rqz_size_mismatch", rqz(withU16(goodRqz, 8, 9))},
        {"rqz_nan_scale", rqz(withLe32(goodRqz, 4, 0x7FC00000U))},
        {"rqz_no_payload", rqz(cut(goodRqz, 12))},
        {"rqz_short_payload", rqz(cut(goodRqz, goodRqz.size() - 4))},
        {"rqz_corrupt_payload", rqz(corrupt(goodRqz, 12))},
        {"jpeg_empty", jpeg({})},
        {"jpeg_truncated", jpeg(Bytes(goodJpeg.begin(), goodJpeg.begin() + goodJpeg.size() / 2))},
        {"jpeg_not_a_jpeg", jpeg(Bytes(100, 0x42))},
    };
}

class MalformedInputTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedInputTest, IsRefusedWithAnEmptyResult)
{
    const auto [error, empty] = GetParam().decode();
    EXPECT_NE(error, NativeError::None);
    EXPECT_TRUE(empty);
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, MalformedInputTest, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vesk::native
