/*
 * Turns text into a single printable line and writes it to std::clog. escapeForLog walks the
 * bytes: printable ASCII is copied, valid UTF-8 is decoded by sequenceAt and kept unless its code
 * point could disturb the line, and the rest becomes escapes.
 */
#include "devserver/Log.hpp"

#include <cstdint>
#include <cstdio>
#include <iostream>

namespace vesk::devserver {
namespace {

// The length of the UTF-8 sequence at `at` and its code point; 0 when the bytes are not UTF-8.
std::size_t sequenceAt(std::string_view text, std::size_t at, char32_t& point)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
        // The second byte has a narrower range after some leads: 0xE0 and 0xF0 exclude overlong
        // forms, 0xED excludes surrogates, and 0xF4 stops at U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text must not be read past it.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        // Six bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
        point = (point << 6) | (next & 0x3Fu);
    }
    return length;
}

bool reordersOrBreaksLines(char32_t point)
{
    return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

std::string hexEscape(const char* format, unsigned value)
{
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string escapeForLog(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            // Doubling the backslash keeps a typed \n distinguishable from an escaped newline.
            out += c == '\\' ? "\\\\" : std::string(1, static_cast<char>(c));
            ++at;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            ++at;
        } else if (char32_t point = 0; const auto length = sequenceAt(text, at, point)) {
            out += reordersOrBreaksLines(point) ? hexEscape("\\u%04X", static_cast<unsigned>(point))
                                                : std::string(text.substr(at, length));
            at += length;
        } else {
            // Only one byte is consumed, so decoding resumes at the next one and a bad lead does
            // not swallow the readable text after it.
            out += hexEscape("\\x%02X", c);
            ++at;
        }
    }
    return out;
}

void logLine(std::string_view text)
{
    std::clog << "devserver: " << escapeForLog(text) << std::endl;
}

} // namespace vesk::devserver
