/*
 * Checks UTF-8 decoding and encoding. A table pairs raw bytes with the code points expected from
 * them, and one parameterised test runs decodeUtf8 over each row, so damaged input is checked for
 * where U+FFFD appears and how often. A separate test sends valid text through decodeUtf8 and
 * encodeUtf8 and expects the same bytes back.
 */
#include "engine/display/text/Utf8.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

struct DecodeCase {
    std::string bytes;
    std::u32string expected;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ReplacesEachBadSequence)
{
    EXPECT_TRUE(decodeUtf8(GetParam().bytes) == GetParam().expected);
}

// The number of U+FFFD matters: C0 cannot lead a sequence, so C0 AF gives two, while E0 80 AF has
// the shape of a whole three-byte sequence and gives one. Some literals are split because a hex
// escape would take a following a or b as another digit.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode,
                         testing::Values(DecodeCase{"", U""}, DecodeCase{"abc", U"abc"},
                                         DecodeCase{"\xE6\x97\xA5\xE6\x9C\xAC", U"日本"},
                                         DecodeCase{"\xF0\x9F\x98\x80", U"\U0001F600"},
                                         DecodeCase{"a\xFF"
                                                    "b",
                                                    U"a\uFFFDb"}, // stray byte
                                         DecodeCase{"\xE6\x97"
                                                    "a",
                                                    U"\uFFFDa"},                    // cut sequence
                                         DecodeCase{"\xC0\xAF", U"\uFFFD\uFFFD"},   // overlong lead
                                         DecodeCase{"\xE0\x80\xAF", U"\uFFFD"},     // overlong form
                                         DecodeCase{"\xED\xA0\x80", U"\uFFFD"},     // surrogate
                                         DecodeCase{"\xF4\x90\x80\x80", U"\uFFFD"}, // past U+10FFFF
                                         DecodeCase{"\x80\x80", U"\uFFFD\uFFFD"},   // lone continuations
                                         DecodeCase{"\xE6", U"\uFFFD"}));           // cut at the end

TEST(Utf8, RoundTripsValidText)
{
    const std::string text = "Vesk は 楽しい \U0001F600";
    EXPECT_EQ(encodeUtf8(decodeUtf8(text)), text);
}

} // namespace
} // namespace vesk::engine
