/*
 * Produces a picture and its compressed form from one formula. Since gradientJpeg encodes what
 * gradientRgb returns for the same size, a test can call both and compare the decoded pixels with
 * the source, within JPEG's loss.
 */
#pragma once
// Builds a gradient JPEG in memory with libjpeg-turbo, for tests and benchmarks.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace vesk::testing {

// The RGB gradient the JPEG encodes: red along x, green along y, blue constant.
inline std::vector<std::uint8_t> gradientRgb(unsigned width, unsigned height)
{
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            auto* p = &rgb[(std::size_t{y} * width + x) * 3];
            // Dividing by width - 1 makes the last column reach 255: at width 64, x = 63 gives 255
            // and x = 1 gives 4. A width of 1 divides by 1 instead of zero.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = 96;
        }
    }
    return rgb;
}

inline std::vector<std::uint8_t> gradientJpeg(unsigned width, unsigned height, int quality = 95)
{
    const auto rgb = gradientRgb(width, height);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(&rgb[std::size_t{info.next_scanline} * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only after jpeg_finish_compress. The library allocated the buffer,
    // so it is copied here and freed below.
    std::vector<std::uint8_t> jpeg(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return jpeg;
}

} // namespace vesk::testing
