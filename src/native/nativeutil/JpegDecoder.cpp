/*
 * Turns a JPEG held in memory into rows of four-byte pixels. decode prepares the decompressor and
 * its error manager, then decodeInto makes the libjpeg calls in the order the library needs. A
 * fatal error jumps back into decodeInto and leaves it as an ordinary return code, so success and
 * failure both reach the one cleanup in decode.
 */
#include "native/nativeutil/JpegDecoder.hpp"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vesk::native {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// decoder's recovery point. Warnings (a truncated stream among them) are counted instead.
struct ErrorManager {
    // Must stay the first member: libjpeg knows only this part, and onError casts its address back
    // to the whole ErrorManager.
    jpeg_error_mgr base{};
    std::jmp_buf recovery{};
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->recovery, 1);
}

// Replaces the standard handler, which prints to stderr; num_warnings is still counted.
void onMessage(j_common_ptr /*info*/) {}

// Everything with a destructor lives outside this function, so the jump skips none.
NativeError decodeInto(std::span<const std::uint8_t> file, BgraImage& out, jpeg_decompress_struct& info,
                       ErrorManager& errors)
{
    // Returns 0 when the point is set and 1 after a jump from onError. It comes before the first
    // libjpeg call because each of them may fail.
    if (setjmp(errors.recovery) != 0) {
        return NativeError::JpegCorrupt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return NativeError::JpegCorrupt;
    }
    // Checked before pixels are allocated, which limits the buffer to 8192 x 8192 x 4 bytes, 256
    // MiB.
    if (info.image_width < 1 || info.image_width > JpegDecoder::kMaxSide || info.image_height < 1 ||
        info.image_height > JpegDecoder::kMaxSide) {
        return NativeError::JpegBadSize;
    }
    // Set after jpeg_read_header, which fills in default output settings, and before
    // jpeg_start_decompress, which uses them.
    info.out_color_space = JCS_EXT_BGRA;
    info.scale_num = 1;
    info.scale_denom = 1;
    jpeg_start_decompress(&info);
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4) {
        return NativeError::JpegCorrupt;
    }
    const std::size_t stride = std::size_t{info.output_width} * 4;
    out.pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + stride * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            return NativeError::JpegCorrupt;
        }
    }
    jpeg_finish_decompress(&info);
    // libjpeg fills the missing part of a truncated file and only warns, so a damaged picture
    // would otherwise count as a success.
    if (errors.base.num_warnings > 0) {
        return NativeError::JpegCorrupt;
    }
    out.width = info.output_width;
    out.height = info.output_height;
    out.scale = 1.0F;
    return NativeError::None;
}

} // namespace

NativeError JpegDecoder::decode(std::span<const std::uint8_t> file, BgraImage& out)
{
    out = {};
    if (file.empty()) {
        return NativeError::JpegCorrupt;
    }
    jpeg_decompress_struct info{};
    ErrorManager errors;
    // Fills the whole table with defaults, so the two overrides must follow it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    const NativeError result = decodeInto(file, out, info, errors);
    jpeg_destroy_decompress(&info);
    if (result != NativeError::None) {
        out = {};
    }
    return result;
}

} // namespace vesk::native
