#pragma once
// Where a line of text may be broken: after spaces, between any two CJK characters, never
// before closing punctuation (or small kana, prolonged sound marks) nor after opening punctuation.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vesk::engine {

class LineBreaker {
public:
    // result[i] is true when a line may start at text[i] (i > 0); result[0] is always false.
    // A forced break ('\n') is not a break opportunity: paragraphs are split before this.
    [[nodiscard]] static std::vector<bool> opportunities(std::u32string_view text);
    // The same as 0 or 1 per code point, appended to `out`.
    static void appendOpportunities(std::u32string_view text, std::vector<std::uint8_t>& out);

    [[nodiscard]] static bool isCjk(char32_t c);
    [[nodiscard]] static bool isSpace(char32_t c);
    [[nodiscard]] static bool noBreakBefore(char32_t c);
    [[nodiscard]] static bool noBreakAfter(char32_t c);
};

} // namespace vesk::engine
