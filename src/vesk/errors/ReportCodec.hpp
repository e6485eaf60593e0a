#pragma once
// The clipboard form of an error report: UTF-8 text compressed in the classic LZMA file layout
// (5 property bytes, 64-bit little-endian size, stream), then Base64 without line breaks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::errors {

class ReportCodec {
public:
    ReportCodec() = delete;

    [[nodiscard]] static std::string encode(std::string_view text);
    [[nodiscard]] static std::vector<std::uint8_t> compressLzmaAlone(std::string_view text);
    [[nodiscard]] static std::string toBase64(std::span<const std::uint8_t> bytes);
};

} // namespace vesk::errors
