/*
 * Decides where a line may start by giving each code point a small set of flags and judging each
 * pair of neighbours by them. Flags for the Basic Multilingual Plane come from a table filled on
 * first use, and the public predicates each test one bit of that same lookup. appendOpportunities
 * walks the text once, carrying along the flags of the previous code point, and opportunities
 * wraps it for callers that want bools.
 */
#include "engine/display/text/LineBreaker.hpp"

#include <array>
#include <cstdint>

namespace vesk::engine {

namespace {

constexpr std::u32string_view kClosing =
    U"、。，．,.:;!?)]}>・：；？！）］｝〉》」』】〕〗〙〛’”»‐゠–〜"
    U"ー々ゝゞヽヾぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵ"
    U"ㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ…‥%％";
constexpr std::u32string_view kOpening = U"([{<（［｛〈《「『【〔〖〘〚‘“«$＄￥";

enum Flag : std::uint8_t { kCjkFlag = 1, kSpaceFlag = 2, kClosingFlag = 4, kOpeningFlag = 8 };

[[nodiscard]] bool cjkRange(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || // radicals
           (c >= 0x3000 && c <= 0x30FF) || // CJK punctuation, hiragana, katakana
           (c >= 0x3100 && c <= 0x31FF) || // bopomofo, kana extensions
           (c >= 0x3200 && c <= 0x33FF) || // enclosed, compatibility
           (c >= 0x3400 && c <= 0x4DBF) || // extension A
           (c >= 0x4E00 && c <= 0x9FFF) || // unified ideographs
           (c >= 0xF900 && c <= 0xFAFF) || // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) || // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) || // full- and half-width forms
           (c >= 0x20000 && c <= 0x3FFFF); // supplementary ideographs
}

// Flags of the Basic Multilingual Plane, built once; the planes above hold only ideographs.
[[nodiscard]] const std::array<std::uint8_t, 0x10000>& flagTable()
{
    static const auto table = [] {
        std::array<std::uint8_t, 0x10000> t{};
        for (char32_t c = 0; c < 0x10000; ++c) {
            t[c] = cjkRange(c) ? kCjkFlag : 0;
        }
        // The flags are ORed onto the range flag, so U+3002 ends up both CJK and closing. The code
        // point is the array index, so both lists must stay below U+10000.
        for (const char32_t c : kClosing) {
            t[c] |= kClosingFlag;
        }
        for (const char32_t c : kOpening) {
            t[c] |= kOpeningFlag;
        }
        for (const char32_t c : {U' ', U'\t', U'\u3000'}) {
            t[c] |= kSpaceFlag;
        }
        return t;
    }();
    return table;
}

[[nodiscard]] std::uint8_t flagsOf(char32_t c)
{
    return c < 0x10000 ? flagTable()[c] : (cjkRange(c) ? kCjkFlag : 0);
}

} // namespace

bool LineBreaker::isCjk(char32_t c)
{
    return (flagsOf(c) & kCjkFlag) != 0;
}

bool LineBreaker::isSpace(char32_t c)
{
    return (flagsOf(c) & kSpaceFlag) != 0;
}

bool LineBreaker::noBreakBefore(char32_t c)
{
    return (flagsOf(c) & kClosingFlag) != 0;
}

bool LineBreaker::noBreakAfter(char32_t c)
{
    return (flagsOf(c) & kOpeningFlag) != 0;
}

std::vector<bool> LineBreaker::opportunities(std::u32string_view text)
{
    std::vector<std::uint8_t> flags;
    appendOpportunities(text, flags);
    return {flags.begin(), flags.end()};
}

void LineBreaker::appendOpportunities(std::u32string_view text, std::vector<std::uint8_t>& out)
{
    // An empty text appends nothing, which keeps the output at exactly one entry per code point.
    if (text.empty()) {
        return;
    }
    out.push_back(0);
    std::uint8_t before = flagsOf(text[0]);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const std::uint8_t after = flagsOf(text[i]);
        // Refusing a break before a space keeps a run of spaces at the end of its line: "a b"
        // gives 0, 0, 1. An ideograph, U+3002 and another ideograph also give 0, 0, 1.
        const bool forbidden = (after & (kSpaceFlag | kClosingFlag)) != 0 || (before & kOpeningFlag) != 0;
        out.push_back(!forbidden && ((before & (kSpaceFlag | kCjkFlag)) != 0 || (after & kCjkFlag) != 0) ? 1
                                                                                                         : 0);
        before = after;
    }
}

} // namespace vesk::engine
