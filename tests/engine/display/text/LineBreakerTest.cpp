#include "engine/display/text/LineBreaker.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

// Marks the break opportunities of a text with '|' so a case reads as the expected result.
std::u32string marked(std::u32string_view text)
{
    const std::vector<bool> breaks = LineBreaker::opportunities(text);
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (breaks[i]) {
            out.push_back(U'|');
        }
        out.push_back(text[i]);
    }
    return out;
}

struct BreakCase {
    std::u32string text;
    std::u32string expected;
};

class LineBreakerCases : public testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakerCases, MarksOpportunities)
{
    EXPECT_TRUE(marked(GetParam().text) == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineBreakerCases,
    testing::Values(BreakCase{U"日本語", U"日|本|語"},               // between any two CJK
                    BreakCase{U"こんにちは。", U"こ|ん|に|ち|は。"}, // never before 。
                    BreakCase{U"「はい」と", U"「は|い」|と"},       // never after 「 nor before 」
                    BreakCase{U"（注）です", U"（注）|で|す"},
                    BreakCase{U"ちょっと", U"ちょっ|と"},              // small kana stay with the one before
                    BreakCase{U"コーヒー", U"コー|ヒー"},              // so does the prolonged sound mark
                    BreakCase{U"hello world", U"hello |world"},        // after spaces only
                    BreakCase{U"Vesk は楽しい", U"Vesk |は|楽|し|い"}, // mixed
                    BreakCase{U"全100個", U"全|100|個"},               // digits form a word
                    BreakCase{U"A、B", U"A、|B"}, BreakCase{U"wait...", U"wait..."}, BreakCase{U"", U""}));

TEST(LineBreaker, NeverBeforeASpace)
{
    EXPECT_TRUE(marked(U"あ い") == U"あ |い");
    EXPECT_TRUE(marked(U"あ\u3000い") == U"あ\u3000|い");
}

} // namespace
} // namespace vesk::engine
