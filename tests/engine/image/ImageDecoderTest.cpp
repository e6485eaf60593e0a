/*
 * Checks that encoded picture bytes decode to RGBA or BGRA pixels, and that damaged input ends in
 * ImageDecodeError. JPEG input comes from a generated gradient and PNG input from pixels written
 * by PngFile, so the expected values are known without stored pictures.
 */
#include "engine/image/ImageDecoder.hpp"

#include "engine/display/PngFile.hpp"

#include "native/nativeutil/JpegFixture.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vesk::engine {
namespace {

// PngFile::write takes a path, so the PNG goes through a file in a temporary directory and is read
// back in binary mode.
std::vector<std::uint8_t> pngBytes(const Pixels& pixels)
{
    const vesk::testing::TempDirectory directory{"vesk-decode"};
    std::filesystem::create_directories(directory.path());
    const auto file = directory.path() / "p.png";
    PngFile::write(file, pixels);
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageDecoderTest, JpegAndPngBytesBecomeRgbaPixels)
{
    const auto jpeg = ImageDecoder::decode(vesk::testing::gradientJpeg(24, 16));
    ASSERT_EQ(jpeg.width, 24);
    ASSERT_EQ(jpeg.height, 16);
    ASSERT_EQ(jpeg.rgba.size(), 24U * 16 * 4);
    // JPEG is lossy, so colours get a tolerance of 8; alpha has none and must be exactly 255.
    EXPECT_NEAR(jpeg.rgba[0], 0, 8);
    EXPECT_NEAR(jpeg.rgba[2], 96, 8);
    EXPECT_EQ(jpeg.rgba[3], 255);
    const std::size_t last = jpeg.rgba.size() - 4;
    EXPECT_NEAR(jpeg.rgba[last], 255, 8) << "rows and columns keep their order";
    EXPECT_NEAR(jpeg.rgba[last + 1], 255, 8);

    // PNG is lossless, so the bytes must match exactly. The first pixel has alpha 4, where colours
    // multiplied by alpha would fall to about 0 and fail the comparison.
    const Pixels source{2, 1, {1, 2, 3, 4, 250, 251, 252, 128}};
    const auto png = ImageDecoder::decode(pngBytes(source));
    EXPECT_EQ(png.width, 2);
    EXPECT_EQ(png.height, 1);
    EXPECT_EQ(png.rgba, source.rgba);

    // The same pictures for an upload: blue and red trade places.
    const auto bgraPng = ImageDecoder::decodeBgra(pngBytes(source));
    EXPECT_EQ(bgraPng.bgra, (std::vector<std::uint8_t>{3, 2, 1, 4, 252, 251, 250, 128}));
    const auto bgraJpeg = ImageDecoder::decodeBgra(vesk::testing::gradientJpeg(24, 16));
    ASSERT_EQ(bgraJpeg.bgra.size(), jpeg.rgba.size());
    EXPECT_EQ(bgraJpeg.bgra[0], jpeg.rgba[2]);
    EXPECT_EQ(bgraJpeg.bgra[2], jpeg.rgba[0]);
}

TEST(ImageDecoderTest, DamagedOrForeignBytesAreRefusedWithoutACrash)
{
    const auto jpeg = vesk::testing::gradientJpeg(64, 64);
    const auto png = pngBytes(Pixels{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 7)});
    auto flipped = jpeg;
    // Inverts bytes 20 to 39 and keeps the length, so this case is damaged inside rather than cut
    // short.
    for (std::size_t i = 20; i < 40; ++i) {
        flipped[i] ^= 0xFF;
    }
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'G', 'I', 'F', '8', '9', 'a'},
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 30),
        std::vector<std::uint8_t>(png.begin(), png.begin() + 40),
        flipped,
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_THROW((void)ImageDecoder::decode(cases[i]), ImageDecodeError) << i;
    }
}

} // namespace
} // namespace vesk::engine
