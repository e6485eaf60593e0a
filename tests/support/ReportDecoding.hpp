/*
 * Turns the clipboard text of a report back into its plain text: decodeReport() passes it through
 * fromBase64() and then decompressLzmaAlone(). A character outside the alphabet, or a stream that
 * does not reach its end, throws instead of giving a partial report.
 */
#pragma once
// Decodes the clipboard form of an error report (Base64, then LZMA alone) with liblzma.

#include <lzma.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk::testing {

inline std::vector<std::uint8_t> fromBase64(const std::string& text)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        throw std::invalid_argument("not Base64");
    };
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        // For "YQ==", Y is 24 and Q is 16: 24 * 64 + 16 = 1552 with 12 bits held, and 1552 >> 4 =
        // 97 gives the byte 'a'. The 4 bits left over are dropped at the '='.
        bits = (bits << 6) | static_cast<std::uint32_t>(value(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

inline std::string decompressLzmaAlone(const std::vector<std::uint8_t>& bytes)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) {
        throw std::runtime_error("decoder init");
    }
    // The single lzma_code() call has to fit the whole report into this 1 MiB; a longer one does
    // not reach LZMA_STREAM_END and throws.
    std::string out(1 << 20, '\0');
    stream.next_in = bytes.data();
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    out.resize(out.size() - stream.avail_out);
    // Frees the decoder before the throw below can leave the function.
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END) {
        throw std::runtime_error("lzma decode failed: " + std::to_string(static_cast<int>(ret)));
    }
    return out;
}

inline std::string decodeReport(const std::string& clipboard)
{
    return decompressLzmaAlone(fromBase64(clipboard));
}

} // namespace vesk::testing
