/*
 * Converts pictures between pixel rows and encoded bytes through libjpeg, libpng and the RQZ
 * writer. Each encoder takes its pixels from the canvas in the layout its library expects: RGB
 * over a background for JPEG, RGBA for PNG, BGRA for RQZ. Library failures in the JPEG and PNG
 * functions surface as engine::Error; for JPEG this takes a setjmp/longjmp detour, because libjpeg
 * reports fatal errors through a callback that must not return.
 */
#include "content/writers/ImageFiles.hpp"

#include "engine/app/Error.hpp"
#include "native/nativeutil/RqzContainer.hpp"

#include <png.h>

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace vesk::content {

namespace {

// The manager must stay the first member: the error callback receives a pointer to it and casts
// that to JpegErrors to reach the jump buffer.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

// Fills the compressor; false when libjpeg reported an error (the caller destroys it).
bool compress(jpeg_compress_struct& info, JpegErrors& errors, int width, int height, int quality)
{
    // This landing point is valid only until compress() returns. The colour space is set before
    // jpeg_set_defaults because the defaults are derived from it, and the quality after, since the
    // defaults would overwrite it.
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&info);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    return true;
}

} // namespace

FileBytes encodeJpeg(const Canvas& canvas, int quality, Rgba background)
{
    const std::vector<std::uint8_t> rgb = canvas.rgbOver(background);
    jpeg_compress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    // libjpeg's own error_exit ends the process, so it is replaced by a jump back to the most
    // recent setjmp.
    errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors*>(common->err)->jump, 1);
    };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = compress(info, errors, canvas.width(), canvas.height(), quality);
    // The jump target set in compress() died with that call, so the writing phase needs its own
    // before it calls libjpeg again.
    if (ok && setjmp(errors.jump) == 0) {
        // Starting from a null buffer makes libjpeg allocate the output with malloc, hence
        // std::free below rather than delete.
        jpeg_mem_dest(&info, &buffer, &size);
        jpeg_start_compress(&info, TRUE);
        // Rows are packed without padding, three bytes a pixel: at width 10 the stride is 30 and
        // row 2 starts at byte 60.
        const std::size_t stride = static_cast<std::size_t>(canvas.width()) * 3;
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(&rgb[info.next_scanline * stride]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    } else {
        ok = false;
    }
    jpeg_destroy_compress(&info);
    FileBytes out;
    if (ok) {
        out.assign(buffer, buffer + size);
    }
    std::free(buffer);
    if (!ok) {
        throw engine::Error("JPEG encoding failed");
    }
    return out;
}

// The vector must hold width * height * 4 bytes, 16 for a 2 x 2 picture; the size is not checked
// here. A row stride of 0 tells libpng that the rows are tightly packed.
FileBytes encodePng(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call then writes into a
    // vector of that size.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0) {
        throw engine::Error(std::string("PNG encoding failed: ") + image.message);
    }
    FileBytes out(size);
    if (png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
        throw engine::Error(std::string("PNG encoding failed: ") + image.message);
    }
    out.resize(size);
    return out;
}

FileBytes encodePng(const Canvas& canvas)
{
    return encodePng(canvas.width(), canvas.height(), canvas.rgba());
}

native::BgraImage decodePng(std::span<const std::uint8_t> bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        throw engine::Error(std::string("not a PNG: ") + image.message);
    }
    // The format must be chosen before PNG_IMAGE_SIZE, which computes the byte count from it: a 3
    // x 2 picture in BGRA takes 3 * 4 * 2 = 24 bytes.
    image.format = PNG_FORMAT_BGRA;
    native::BgraImage picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        throw engine::Error(std::string("not a PNG: ") + image.message);
    }
    return picture;
}

FileBytes encodeRqz(const Canvas& canvas, double scale)
{
    return native::RqzContainer::write(canvas.bgra(), static_cast<std::uint32_t>(canvas.width()),
                                       static_cast<std::uint32_t>(canvas.height()),
                                       static_cast<float>(scale));
}

} // namespace vesk::content
