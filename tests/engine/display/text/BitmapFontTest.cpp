/*
 * Checks that a BMFont-style XML description parses into metrics, glyphs and kerning pairs, that
 * bad descriptions raise Error with a telling message, and that the layout uses the parsed font.
 * The digits description feeds both the parse test and the layout test, so its offsets and
 * advances are the source of the numbers expected there. The refusals run as a table of XML and
 * message pairs. For layout, the font must first be registered under the name that the text format
 * asks for.
 */
#include "engine/display/text/BitmapFont.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/text/TextLayout.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

// Glyphs 48, 49 and 63 are '0', '1' and '?'. The '?' serves as the fallback, and the only kerning
// pair is '1' followed by '0'.
constexpr const char* kDigits = R"(<?xml version="1.0"?>
<font>
  <info face="numberFont" size="32"/>
  <common lineHeight="36" base="30" scaleW="128" scaleH="64" pages="1"/>
  <pages><page id="0" file="numberFont.png"/></pages>
  <chars count="3">
    <char id="48" x="0" y="0" width="20" height="30" xoffset="1" yoffset="2" xadvance="22" page="0"/>
    <char id="49" x="20" y="0" width="12" height="30" xoffset="4" yoffset="2" xadvance="22" page="0"/>
    <char id="63" x="40" y="0" width="18" height="30" xoffset="2" yoffset="2" xadvance="20" page="0"/>
  </chars>
  <kernings><kerning first="49" second="48" amount="-3"/></kernings>
</font>)";

TEST(BitmapFont, ReadsTheDescription)
{
    const BitmapFont font = BitmapFont::parse(kDigits, 128, 64);
    EXPECT_EQ(font.face(), "numberFont");
    EXPECT_EQ(font.size(), 32);
    EXPECT_EQ(font.lineHeight(), 36);
    EXPECT_EQ(font.baseline(), 30);
    EXPECT_EQ(font.charCount(), 3U);
    ASSERT_NE(font.find(U'1'), nullptr);
    EXPECT_EQ(font.find(U'1')->x, 20);
    EXPECT_EQ(font.kerning(U'1', U'0'), -3);
    // Kerning depends on the order of the pair, so the reverse of a listed pair gives 0.
    EXPECT_EQ(font.kerning(U'0', U'1'), 0);
    EXPECT_EQ(font.find(U'9'), nullptr);
    EXPECT_EQ(font.fallback()->id, U'?');
}

struct BadFont {
    std::string xml;
    std::string message;
};

void PrintTo(const BadFont& c, std::ostream* os)
{
    *os << c.xml;
}

class BitmapFontRefuses : public testing::TestWithParam<BadFont> {};

TEST_P(BitmapFontRefuses, WithAClearError)
{
    try {
        static_cast<void>(BitmapFont::parse(GetParam().xml, 64, 64));
        FAIL() << "accepted";
    } catch (const Error& e) {
        // rfind with position 0 tests for a prefix, so a table entry may leave out the detail that
        // ends the message.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0U) << e.what();
    }
}

// Each parse gets a 64 x 64 page. In the first entry the glyph spans x from 60 to 70, past the
// right edge at 64.
INSTANTIATE_TEST_SUITE_P(
    Table, BitmapFontRefuses,
    testing::Values(
        BadFont{"<font><chars><char id=\"65\" x=\"60\" y=\"0\" width=\"10\" height=\"10\"/></chars></font>",
                "bitmap font: glyph 65 lies outside its page (page 0, 10 x 10 at 60, 0 on a 64 x 64 page)"},
        BadFont{"<font><chars><char id=\"65\" x=\"0\" y=\"-1\" width=\"10\" height=\"10\"/></chars></font>",
                "bitmap font: glyph 65 lies outside its page"},
        BadFont{"<font><chars><char id=\"65\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" "
                "page=\"1\"/></chars></font>",
                "bitmap font: glyph 65 lies outside its page"},
        BadFont{"<font><chars><char id=\"65\" x=\"zero\" y=\"0\" width=\"1\" height=\"1\"/></chars></font>",
                "bitmap font: glyph 65 has a bad \"x\": zero"},
        BadFont{"<font><chars><char x=\"0\"/></chars></font>", "bitmap font: a char has no \"id\""},
        BadFont{"<fonts/>", "bitmap font: the description has no \"font\" root"},
        BadFont{"<font><chars>", "bitmap font: malformed XML"}));

TEST(BitmapFont, LaysOutAtItsOwnSizeOrScaled)
{
    FontRegistry registry;
    registry.registerBitmapFont("numberFont",
                                std::make_shared<BitmapFont>(BitmapFont::parse(kDigits, 128, 64)));
    TextFormat format;
    format.font = "numberFont";
    // A size of -1 lays the text out at the font's own size, 32 here.
    format.size = -1;
    format.horizontalAlign = HAlign::Left;
    format.verticalAlign = VAlign::Top;
    TextLayoutOptions options;
    options.autoSize = AutoSize::Both;
    const TextLayoutResult native = TextLayout::layout(RichText::plain("10x"), format, options, registry);
    const std::vector<GlyphQuad> nativeQuads = TextLayout::quads(native, registry);
    ASSERT_EQ(nativeQuads.size(), 3U); // 'x' is missing and drawn as '?'
    EXPECT_NE(native.bitmapFont, nullptr);
    EXPECT_EQ(nativeQuads[0].x, 4);
    // The pen stands at 22 after '1', kerning takes 3 off and the xoffset of '0' adds 1, so the
    // quad starts at 20.
    EXPECT_EQ(nativeQuads[1].x, 22 - 3 + 1); // kerning of "10"
    EXPECT_FLOAT_EQ(nativeQuads[1].u0, 0);
    // The '?' starts at x 40 and is 18 wide on a page of 128.
    EXPECT_FLOAT_EQ(nativeQuads[2].u1, 58.0F / 128);
    EXPECT_EQ(native.textHeight, 36);
    // 16 is half of 32, so offset 4 becomes 2, glyph height 30 becomes 15 and line height 36
    // becomes 18.
    format.size = 16;
    const TextLayoutResult half = TextLayout::layout(RichText::plain("10x"), format, options, registry);
    const std::vector<GlyphQuad> halfQuads = TextLayout::quads(half, registry);
    ASSERT_FALSE(halfQuads.empty());
    EXPECT_EQ(halfQuads[0].x, 2);
    EXPECT_EQ(halfQuads[0].height, 15);
    EXPECT_EQ(half.textHeight, 18);
}

} // namespace
} // namespace vesk::engine
