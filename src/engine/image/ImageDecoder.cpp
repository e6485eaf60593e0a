/*
 * Decodes PNG or JPEG bytes into four-byte pixels, in RGBA or BGRA order. The format is chosen
 * from the leading bytes alone, and both public calls share that path, differing only in the
 * channel order they ask for. Each decoder learns the dimensions from the header and rejects empty
 * or oversized images before allocating pixels. Failures surface as ImageDecodeError, after the
 * library's own state has been released.
 */
#include "engine/image/ImageDecoder.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vesk::engine {
namespace {

bool isPng(std::span<const std::uint8_t> bytes)
{
    // The length test comes first because png_sig_cmp reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

bool isJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

void checkSize(std::uint32_t width, std::uint32_t height)
{
    // A side of exactly MAX_SIDE is accepted.
    if (width == 0 || height == 0 || width > ImageDecoder::MAX_SIDE || height > ImageDecoder::MAX_SIDE) {
        throw ImageDecodeError("Image too large or empty: " + std::to_string(width) + "x" +
                               std::to_string(height));
    }
}

// Decoded pixels in the asked channel order.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

Decoded decodePng(std::span<const std::uint8_t> bytes, bool bgra)
{
    png_image image{};
    // libpng refuses the image unless the version is set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        throw ImageDecodeError(std::string("Can't decode PNG: ") + image.message);
    }
    if (image.width == 0 || image.height == 0 || image.width > ImageDecoder::MAX_SIDE ||
        image.height > ImageDecoder::MAX_SIDE) {
        // checkSize throws here, so the reader's state has to be freed first.
        png_image_free(&image);
        checkSize(image.width, image.height);
    }
    image.format = bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_RGBA;
    Decoded pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    // The size follows from the format set above: four bytes a pixel, so a 3x2 image takes 24.
    pixels.bytes.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows; no background is needed because the output
    // keeps its alpha.
    if (png_image_finish_read(&image, nullptr, pixels.bytes.data(), 0, nullptr) == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw ImageDecodeError("Can't decode PNG: " + message);
    }
    return pixels;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// decode, where nothing with a destructor lives between setjmp and the jump.
struct JpegErrors {
    // Must stay the first member: onJpegError casts libjpeg's pointer to this base back to the
    // whole struct.
    jpeg_error_mgr base{};
    std::jmp_buf recovery{};
    char message[JMSG_LENGTH_MAX] = {};
};

void onJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // The text is saved before the jump, so decodeJpeg can still put it in the exception.
    info->err->format_message(info, errors->message);
    std::longjmp(errors->recovery, 1);
}

// Keeps libjpeg's warnings and trace messages off stderr; a recoverable warning does not fail the
// decode.
void silence(j_common_ptr, int) {}

// Fills `rgb` with the decoded rows; false (and the message) on a libjpeg error.
bool readJpeg(jpeg_decompress_struct& info, JpegErrors& errors, std::span<const std::uint8_t> bytes,
              bool bgra, std::vector<std::uint8_t>& out, std::uint32_t& width, std::uint32_t& height)
{
    // setjmp returns 0 when first called and 1 when onJpegError jumps back, so any fatal error
    // below ends up here.
    if (setjmp(errors.recovery) != 0) {
        return false;
    }
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = bgra ? JCS_EXT_BGRA : JCS_EXT_RGBA;
    // Works out the output size without starting decompression, so it can be checked before the
    // buffer is allocated.
    jpeg_calc_output_dimensions(&info);
    width = info.output_width;
    height = info.output_height;
    if (width == 0 || height == 0 || width > ImageDecoder::MAX_SIDE || height > ImageDecoder::MAX_SIDE) {
        // Not a libjpeg error: the caller's checkSize rejects these dimensions once the
        // decompressor is destroyed.
        return true;
    }
    jpeg_start_decompress(&info);
    out.resize(static_cast<std::size_t>(width) * height * 4);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline as rows are read, so it also gives the write offset: at
        // width 100, row 2 starts at byte 800.
        JSAMPROW row = out.data() + static_cast<std::size_t>(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

Decoded decodeJpeg(std::span<const std::uint8_t> bytes, bool bgra)
{
    jpeg_decompress_struct info{};
    JpegErrors errors;
    // Installs the default handlers, so the overrides must follow it, and err must be set before
    // the decompressor is created.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    errors.base.emit_message = silence;
    jpeg_create_decompress(&info);
    Decoded pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const bool read = readJpeg(info, errors, bytes, bgra, pixels.bytes, width, height);
    // Runs after success, failure or a refused size alike, ahead of both throws below.
    jpeg_destroy_decompress(&info);
    if (!read) {
        throw ImageDecodeError(std::string("Can't decode JPEG: ") + errors.message);
    }
    checkSize(width, height);
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    return pixels;
}

Decoded decodeAny(std::span<const std::uint8_t> bytes, bool bgra)
{
    if (isPng(bytes)) {
        return decodePng(bytes, bgra);
    }
    if (isJpeg(bytes)) {
        return decodeJpeg(bytes, bgra);
    }
    throw ImageDecodeError("Can't decode image: neither JPEG nor PNG");
}

} // namespace

Pixels ImageDecoder::decode(std::span<const std::uint8_t> bytes)
{
    auto decoded = decodeAny(bytes, false);
    return {decoded.width, decoded.height, std::move(decoded.bytes)};
}

BgraPixels ImageDecoder::decodeBgra(std::span<const std::uint8_t> bytes)
{
    auto decoded = decodeAny(bytes, true);
    return {decoded.width, decoded.height, std::move(decoded.bytes)};
}

} // namespace vesk::engine
