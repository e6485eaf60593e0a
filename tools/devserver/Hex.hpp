/*
 * Converts bytes to hexadecimal text and back, so that a key made by the server can be stored as a
 * setting and read again unchanged.
 */
#pragma once
// Lower-case hexadecimal text of bytes, and back, for keys in settings and configuration.

#include "engine/app/Error.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::devserver {

[[nodiscard]] inline std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        // High half first and two digits per byte, so 0x0A gives "0a" and the text length is
        // always even.
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0x0F];
    }
    return out;
}

[[nodiscard]] inline std::vector<std::uint8_t> parseHex(const std::string& text)
{
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        // Separators, spaces and a 0x prefix end here too.
        throw engine::Error("the server key is not hexadecimal");
    };
    if (text.size() % 2 != 0) {
        throw engine::Error("the server key must have an even number of hexadecimal digits");
    }
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // "a7" gives 10 * 16 + 7 = 167. Empty text gives an empty vector, not an error.
        out.push_back(static_cast<std::uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
    }
    return out;
}

} // namespace vesk::devserver
