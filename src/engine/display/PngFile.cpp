/*
 * Saves and loads pixel buffers through libpng's simplified API, where a png_image carries size,
 * format and error text from call to call. Reading goes in two steps, header first and pixels
 * second, so the size is checked before the buffer is allocated. Failures to open, encode or
 * decode a file become a PngError that names the path.
 */
#include "engine/display/PngFile.hpp"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace vesk::engine {

namespace {

// Closes the stream when a File leaves scope, also on a throw; unique_ptr skips it for a null
// pointer.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t MAX_SIDE = 1 << 15;

} // namespace

void PngFile::write(const std::filesystem::path& path, const Pixels& pixels)
{
    // Runs before fopen, whose "wb" mode would empty an existing file. Widening to size_t keeps
    // the product from overflowing int: 40000 by 20000 pixels need 3,200,000,000 bytes.
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgba.size() <
            static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4) {
        throw PngError("PNG write: no pixels for " + path.string());
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw PngError("PNG write: cannot open " + path.string());
    }
    // The second zero is the row stride and means tightly packed rows.
    if (!png_image_write_to_stdio(&image, file.get(), 0, pixels.rgba.data(), 0, nullptr)) {
        throw PngError("PNG write failed for " + path.string() + ": " + image.message);
    }
}

Pixels PngFile::read(const std::filesystem::path& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw PngError("PNG read: cannot open " + path.string());
    }
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        throw PngError("PNG read failed for " + path.string() + ": " + image.message);
    }
    if (image.width == 0 || image.height == 0 || image.width > MAX_SIDE || image.height > MAX_SIDE) {
        // A successful begin leaves libpng's read state allocated, so it is released before
        // leaving.
        png_image_free(&image);
        throw PngError("PNG read: bad size in " + path.string());
    }
    // Set after begin, which fills in the file's own format, and before PNG_IMAGE_SIZE, which
    // depends on it.
    image.format = PNG_FORMAT_RGBA;
    Pixels out{static_cast<int>(image.width), static_cast<int>(image.height),
               std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        throw PngError("PNG read failed for " + path.string() + ": " + image.message);
    }
    return out;
}

} // namespace vesk::engine
