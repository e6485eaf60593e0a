/*
 * Checks, one table row per kind of text, that escapeForLog leaves printable text and valid UTF-8
 * alone and turns control characters, broken sequences and backslashes into visible escapes.
 */
#include "devserver/Log.hpp"

#include <gtest/gtest.h>

namespace vesk::devserver {
namespace {

struct EscapeCase {
    const char* name;
    // A std::string and not a C string, so that the row with a NUL keeps all three of its bytes.
    std::string text;
    std::string logged;
};

class LogEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LogEscapeTest, ShowsOnlyPlainTextAsItIs)
{
    EXPECT_EQ(escapeForLog(GetParam().text), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogEscapeTest,
    ::testing::Values(
        EscapeCase{"plainTextStays", "unknown class alias \"a.B\"", "unknown class alias \"a.B\""},
        EscapeCase{"aNewlineCannotForgeALine", "x\ndevserver: forged\r\n", "x\\ndevserver: forged\\r\\n"},
        EscapeCase{"terminalSequencesAreShown", "\x1b[2J\x07\x7f\t", "\\x1B[2J\\x07\\x7F\\t"},
        EscapeCase{"backslashesAreDoubled", "a\\nb", "a\\\\nb"},
        EscapeCase{"nulIsShown", std::string("a\0b", 3), "a\\x00b"},
        EscapeCase{"utf8Stays", "花子 é 🎉", "花子 é 🎉"},
        EscapeCase{"bytesThatAreNotUtf8AreShown", "\xff\xc3(\xe2\x82\xed\xa0\x80\xf5\x80\x80\x80",
                   "\\xFF\\xC3(\\xE2\\x82\\xED\\xA0\\x80\\xF5\\x80\\x80\\x80"},
        EscapeCase{"overlongFormsAreShown", "\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF"},
        EscapeCase{"aSequenceCutAtTheEndIsShown", "ok\xe8\x8a", "ok\\xE8\\x8A"},
        EscapeCase{"c1ControlsAndSeparatorsAreShown",
                   "\xc2\x9b"
                   "1m\xe2\x80\xa8\xe2\x80\xae",
                   "\\u009B1m\\u2028\\u202E"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk::devserver
