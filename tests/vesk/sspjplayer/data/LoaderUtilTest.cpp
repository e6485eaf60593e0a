/*
 * Pins how LoaderUtil turns text fields into numbers, points and colours. Parsing is lenient: it
 * takes what it can from the start of a text and gives NaN or 0 instead of throwing.
 */
#include "vesk/sspjplayer/data/LoaderUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::sspjplayer {
namespace {

TEST(LoaderUtilTest, NumbersComeFromTheLeadingPartOfTheText)
{
    const struct {
        const char* text;
        double number;
    } cases[] = {{"1.5", 1.5},        {" -2", -2},       {"+.25e1x", 2.5},
                 {"3px", 3},          {"1e", 1},         {"7.", 7},
                 {"1e400", INFINITY}, {"-1e-400", -0.0}, {"Infinity", INFINITY}};
    // An unfinished exponent is dropped, so "1e" is 1, and overflow gives infinity. NaN never
    // equals itself, so those texts need their own loop.
    for (const auto& c : cases) {
        EXPECT_EQ(LoaderUtil::parseNumber(c.text), c.number) << c.text;
    }
    for (const char* text : {"", "x1", ".", "-", "e5", "inf", "nan"}) {
        EXPECT_TRUE(std::isnan(LoaderUtil::parseNumber(text))) << text;
    }
}

TEST(LoaderUtilTest, IntegerFieldsReadZeroWithoutANumberAndSaturate)
{
    // Fractions are cut towards zero. parseIntNumber keeps NaN where parseInt turns it into 0.
    EXPECT_EQ(LoaderUtil::parseInt("42abc"), 42);
    EXPECT_EQ(LoaderUtil::parseInt("-7.9"), -7);
    EXPECT_EQ(LoaderUtil::parseInt(""), 0);
    EXPECT_EQ(LoaderUtil::parseInt("99999999999"), 2147483647);
    EXPECT_EQ(LoaderUtil::parseInt("-99999999999"), -2147483647 - 1);
    EXPECT_TRUE(std::isnan(LoaderUtil::parseIntNumber("abc")));
}

TEST(LoaderUtilTest, FieldsSplitAtEverySingleWhiteSpace)
{
    // Two blanks enclose an empty field, which becomes NaN and shifts the rest: "1.5  -2" has no
    // usable y.
    const std::vector<double> fields = LoaderUtil::parseVector("1  2\t3");
    ASSERT_EQ(fields.size(), 4U);
    EXPECT_EQ(fields[0], 1);
    EXPECT_TRUE(std::isnan(fields[1]));
    EXPECT_EQ(fields[2], 2);
    EXPECT_EQ(fields[3], 3);

    const Vec2 doubleBlank = LoaderUtil::parsePoint("1.5  -2");
    EXPECT_EQ(doubleBlank.x, 1.5);
    EXPECT_TRUE(std::isnan(doubleBlank.y));
    EXPECT_EQ(LoaderUtil::parsePoint("640 1136"), (Vec2{640, 1136}));
    EXPECT_TRUE(std::isnan(LoaderUtil::parsePoint("5").y));
}

TEST(LoaderUtilTest, ColoursAreHexadecimal)
{
    // Six digits leave alpha at 0, and with nine just the low 32 bits remain.
    EXPECT_EQ(LoaderUtil::parseArgb2Color("FF0000FF"), 0xFF0000FFU);
    EXPECT_EQ(LoaderUtil::parseArgb2Color("80ff00"), 0x80FF00U);
    EXPECT_EQ(LoaderUtil::parseArgb2Color("1FF0000FF"), 0xFF0000FFU);
    EXPECT_EQ(LoaderUtil::parseArgb2Color("zz"), 0U);
    EXPECT_EQ(LoaderUtil::parseArgb2Color(""), 0U);
}

} // namespace
} // namespace vesk::sspjplayer
