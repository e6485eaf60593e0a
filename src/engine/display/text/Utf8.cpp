/*
 * Converts between UTF-8 bytes and code points. Decoding reads a lead byte for the length and
 * first bits, folds in continuation bytes, then checks the finished value. Encoding goes through
 * appendUtf8 one code point at a time, replacing values that UTF-8 can't carry.
 */
#include "engine/display/text/Utf8.hpp"

#include <cstdint>

namespace vesk::engine {

namespace {

[[nodiscard]] bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the sequence a lead byte opens and the bits it carries; 0 for a byte that opens none.
[[nodiscard]] int sequenceLength(unsigned char lead, char32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    // C0 and C1 are left out because they could only open overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0F;
        return 3;
    }
    // Leads from F5 up would encode values past U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

[[nodiscard]] bool inRange(char32_t cp, int length)
{
    // Indexed by sequence length, the smallest value needing that many bytes: E0 80 AF gives 0x2F,
    // below 0x800, so it is rejected as overlong.
    constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= kMinimum[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

} // namespace

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string out;
    // Each code point uses up at least one byte, so the byte count is enough.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const int length = sequenceLength(static_cast<unsigned char>(text[i]), cp);
        if (length == 0) {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + taken < text.size() &&
               isContinuation(static_cast<unsigned char>(text[i + taken]))) {
            // Each continuation adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
            ++taken;
        }
        // A cut sequence is one bad character; the byte that cut it starts the next one.
        out.push_back(taken == length && inRange(cp, length) ? cp : kReplacementChar);
        // At least the lead is consumed, so the loop always advances.
        i += static_cast<std::size_t>(taken);
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacementChar;
    }
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string out;
    // A lower bound only; non-ASCII text grows past it.
    out.reserve(text.size());
    for (const char32_t cp : text) {
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace vesk::engine
