/*
 * Judges sign-up text by code points rather than bytes. Each check first runs the text through one
 * strict UTF-8 decoder, which gives nothing at all for malformed input, and then counts UTF-16
 * units, looks for control characters or searches a folded copy for listed words.
 */
#include "devserver/game/SignUpRules.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vesk::devserver {
namespace {

// Placeholder words of our own, lower case.
constexpr std::array<std::string_view, 5> FORBIDDEN = {"ngword", "ngwd", "badwd", "禁止語", "だめ語"};

// Code points of strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
std::optional<std::vector<char32_t>> decode(std::string_view text)
{
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        // The smallest code point that needs this many bytes; a smaller result is an overlong
        // form. The bytes C0 80 decode to 0, below 0x80, and are rejected.
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) in lead position, or a lead of 0xF8 and above.
            return std::nullopt;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end never
        // reads past the text.
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

bool isControl(char32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Full-width ASCII (U+FF01..U+FF5E) to ASCII, then ASCII upper case to lower case.
char32_t fold(char32_t cp)
{
    // Full-width forms go first so that their capitals reach the next step: U+FF21 becomes 'A'
    // (0x41), then 'a'.
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
        cp = cp - 0xFF01 + 0x21;
    }
    if (cp >= 'A' && cp <= 'Z') {
        cp = cp - 'A' + 'a';
    }
    return cp;
}

} // namespace

std::size_t utf16Units(std::string_view utf8)
{
    const auto points = decode(utf8);
    if (!points) {
        return std::string_view::npos;
    }
    std::size_t units = 0;
    for (const char32_t cp : *points) {
        // Code points from U+10000 take a surrogate pair in UTF-16, so an emoji such as U+1F600
        // counts as 2.
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool isAcceptableName(std::string_view utf8, std::size_t most)
{
    const auto points = decode(utf8);
    if (!points) {
        return false;
    }
    std::size_t units = 0;
    for (const char32_t cp : *points) {
        if (isControl(cp)) {
            return false;
        }
        units += cp >= 0x10000 ? 2 : 1;
    }
    // The lower bound turns away the empty name, which decodes without error to no code points.
    return units >= 1 && units <= most;
}

bool containsForbiddenWord(std::string_view utf8)
{
    const auto points = decode(utf8);
    if (!points) {
        // False here only means that no word was found; malformed text is for isAcceptableName to
        // turn away.
        return false;
    }
    std::string folded;
    for (const char32_t cp : *points) {
        appendUtf8(folded, fold(cp));
    }
    for (const auto word : FORBIDDEN) {
        // A byte search is enough, as valid UTF-8 cannot match from the middle of a character.
        // List words must already be in folded form, or they would never be found.
        if (folded.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace vesk::devserver
