/*
 * Translates bytes to padded Base64 and back, three bytes to four characters at a time. Both
 * directions gather a group in the low 24 bits of an integer, first byte highest.
 */
#include "content/amfjson/Base64.hpp"

namespace vesk::content {
namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for characters outside the alphabet, including '=', so padding before the end is
// rejected.
int digit(char c)
{
    const auto at = ALPHABET.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

std::string toBase64(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        // Missing bytes count as zero, and the checks on left keep the index in range. A lone 0xFF
        // gives 0xFF0000, digits 63 and 48, hence "/w==".
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                    (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                    (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        text += ALPHABET[(group >> 18) & 63];
        text += ALPHABET[(group >> 12) & 63];
        text += left > 1 ? ALPHABET[(group >> 6) & 63] : '=';
        text += left > 2 ? ALPHABET[group & 63] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text)
{
    // Empty text passes and yields an empty vector, not nullopt.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Refuses "AA=A", where a digit follows the padding.
        if (pad == 1 && text[i + 2] == '=') {
            return std::nullopt;
        }
        std::uint32_t group = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            const int d = digit(text[i + static_cast<std::size_t>(k)]);
            if (d < 0) {
                return std::nullopt;
            }
            // The first digit lands in bits 18 to 23, the fourth in bits 0 to 5.
            group |= static_cast<std::uint32_t>(d) << (18 - 6 * k);
        }
        // The cast keeps the low eight bits. Each padding character means one byte fewer.
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (pad < 2) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        if (pad < 1) {
            bytes.push_back(static_cast<std::uint8_t>(group));
        }
    }
    return bytes;
}

} // namespace vesk::content
