/*
 * Turns report text into plain characters for the clipboard: encode passes the bytes of
 * compressLzmaAlone to toBase64. The compressor writes the 13-byte header by hand and has liblzma
 * append only the raw stream, so both must be built from the same options. A liblzma failure ends
 * in engine::Error, and no partial result is returned.
 */
#include "vesk/errors/ReportCodec.hpp"

#include "engine/app/Error.hpp"

#include <lzma.h>

namespace vesk::errors {

namespace {

constexpr std::size_t kHeaderSize = 13;

// Writes the lowest byte first, so 0x1234 in 4 bytes becomes 34 12 00 00. The shift limits bytes
// to 8.
void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::vector<std::uint8_t> ReportCodec::compressLzmaAlone(std::string_view text)
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT) != 0) {
        throw engine::Error("LZMA preset failed");
    }
    // A dictionary larger than the text gains nothing.
    options.dict_size =
        std::max<std::uint32_t>(LZMA_DICT_SIZE_MIN, std::min<std::size_t>(options.dict_size, text.size()));
    // The size is known, so the stream ends without an end marker.
    options.ext_flags = 0;
    options.ext_size_low = static_cast<std::uint32_t>(text.size());
    options.ext_size_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(text.size()) >> 32);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    std::vector<std::uint8_t> out;
    // The three settings share one byte: the default preset's pb 2, lp 0 and lc 3 give (2 * 5 + 0)
    // * 9 + 3 = 93.
    out.push_back(static_cast<std::uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc));
    putLe(out, options.dict_size, 4);
    putLe(out, text.size(), 8);
    // Leaves room for text that does not compress. The encoder cannot grow the buffer and fails
    // when it is full; the unused tail is cut off below.
    out.resize(kHeaderSize + text.size() + text.size() / 2 + 1024);
    std::size_t written = kHeaderSize;
    const lzma_ret ret =
        lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                               text.size(), out.data(), &written, out.size());
    if (ret != LZMA_OK) {
        throw engine::Error("LZMA encoding failed: " + std::to_string(static_cast<int>(ret)));
    }
    out.resize(written);
    return out;
}

std::string ReportCodec::toBase64(std::span<const std::uint8_t> bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives two characters and "==", two give three characters and "=". The
    // single byte 0x4D becomes "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string ReportCodec::encode(std::string_view text)
{
    return toBase64(compressLzmaAlone(text));
}

} // namespace vesk::errors
