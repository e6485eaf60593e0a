/*
 * Checks how text is broken into lines, aligned, scaled to its box and turned into glyph quads
 * backed by the atlas. Most tests build a format and options, call the layout, and then read its
 * lines and sizes or pass the result on to get quads. Layout and quads are given the same
 * registry, since the quads look up glyphs in its fonts and atlas. That registry is shared by the
 * tests, so glyphs cached by one may already be there for the next. Expected widths are mostly
 * measured with the same fonts rather than written down.
 */
#include "engine/display/text/TextLayout.hpp"

#include "engine/display/text/HtmlText.hpp"
#include "engine/display/text/Utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::engine {
namespace {

FontRegistry& fonts()
{
    return FontRegistry::shared();
}

// Left and top alignment put the block at the box's origin. Tests about alignment override both.
TextFormat format(float size = 20)
{
    TextFormat f;
    f.size = size;
    f.horizontalAlign = HAlign::Left;
    f.verticalAlign = VAlign::Top;
    return f;
}

// With both directions sized automatically the box doesn't force a wrap, so this is the natural
// width of the text. Other tests use it to build boxes that hold a known number of characters.
float widthOf(std::string_view text, float size = 20)
{
    TextLayoutOptions options;
    options.autoSize = AutoSize::Both;
    return TextLayout::layout(RichText::plain(text), format(size), options, fonts()).textWidth;
}

// The text of each laid-out line, without the spaces that end it.
std::vector<std::string> linesOf(const RichText& text, const TextLayoutResult& result)
{
    std::vector<std::string> out;
    for (const TextLine& line : result.lines) {
        std::u32string paragraph;
        // A line's start and end count characters across the whole paragraph, so the spans must be
        // joined before the part is cut out. The end is exclusive.
        for (const TextSpan& span : text.paragraphs[line.paragraph].spans) {
            paragraph += span.text;
        }
        std::u32string part = paragraph.substr(line.start, line.end - line.start);
        // A break comes after a space, which leaves that space at the end of the line. Removing it
        // lets the tables list just the visible text.
        while (!part.empty() && part.back() == U' ') {
            part.pop_back();
        }
        out.push_back(encodeUtf8(part));
    }
    return out;
}

struct WrapCase {
    std::string text;
    std::string fits; // the box is as wide as this text, plus a little
    std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.text;
}

class Wrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, BreaksLikeJapaneseText)
{
    const WrapCase& c = GetParam();
    TextLayoutOptions options;
    // The extra half unit keeps rounding from pushing out the last character that should fit. It
    // is far narrower than a character at size 20.
    options.width = widthOf(c.fits) + 0.5F;
    options.height = 1000;
    const RichText text = RichText::plain(c.text);
    const TextLayoutResult result = TextLayout::layout(text, format(), options, fonts());
    EXPECT_EQ(linesOf(text, result), c.lines);
    for (const TextLine& line : result.lines) {
        EXPECT_LE(line.area.width, options.width);
    }
}

// In the second entry three characters fit, but 。 may not start a line, so う moves down with it
// and the lines are あい, う。え and お. The closing bracket in the third entry pulls ぎ down in the same
// way. Digits stay together as a word, and an empty text still has one line.
INSTANTIATE_TEST_SUITE_P(
    Table, Wrapping,
    testing::Values(WrapCase{"あいうえおかきくけこ", "あいうえ", {"あいうえ", "おかきく", "けこ"}},
                    WrapCase{"あいう。えお", "あいう", {"あい", "う。え", "お"}},
                    WrapCase{"「かぎ」です", "あいう", {"「か", "ぎ」で", "す"}},
                    WrapCase{"ちょっと待って", "あいう", {"ちょっ", "と待っ", "て"}},
                    WrapCase{"hello world", "world", {"hello", "world"}},
                    WrapCase{"Vesk は楽しい", "Vesk は楽", {"Vesk は楽", "しい"}},
                    WrapCase{"合計100個です", "合計100", {"合計100", "個です"}},
                    WrapCase{"あい\nう", "あいうえお", {"あい", "う"}}, WrapCase{"", "あ", {""}}));

// The word offers no break opportunity, so it has to be cut between characters. Joining the lines
// again shows that no character is lost or doubled at a cut.
TEST(TextLayout, CutsAWordLongerThanTheBox)
{
    TextLayoutOptions options;
    options.width = widthOf("abcd");
    options.height = 1000;
    const RichText text = RichText::plain("abcdefghijklmnop");
    const std::vector<std::string> lines =
        linesOf(text, TextLayout::layout(text, format(), options, fonts()));
    ASSERT_GT(lines.size(), 2U);
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
    }
    EXPECT_EQ(joined, "abcdefghijklmnop");
}

TEST(TextLayout, AlignsLinesAndTheBlock)
{
    TextFormat f = format();
    f.horizontalAlign = HAlign::Right;
    f.verticalAlign = VAlign::Bottom;
    TextLayoutOptions options;
    options.width = 300;
    options.height = 200;
    const TextLayoutResult right = TextLayout::layout(RichText::plain("あい"), f, options, fonts());
    ASSERT_EQ(right.lines.size(), 1U);
    // The right edge of the line meets the right edge of the box.
    EXPECT_NEAR(right.lines[0].area.x + right.lines[0].area.width, 300, 0.01);
    EXPECT_NEAR(right.lines[0].area.y + right.textHeight, 200, 0.01);
    f.horizontalAlign = HAlign::Center;
    f.verticalAlign = VAlign::Center;
    const TextLayoutResult centre = TextLayout::layout(RichText::plain("あい"), f, options, fonts());
    // Twice the left margin plus the width equals the box width only when both margins are equal.
    // The vertical check works the same way.
    EXPECT_NEAR(centre.lines[0].area.x * 2 + centre.lines[0].area.width, 300, 0.01);
    EXPECT_NEAR(centre.lines[0].area.y * 2 + centre.textHeight, 200, 0.01);
}

TEST(TextLayout, LeadingAddsSpaceBetweenLines)
{
    TextFormat f = format();
    TextLayoutOptions options;
    options.width = 500;
    options.height = 500;
    const RichText text = RichText::plain("あ\nい");
    const TextLayoutResult tight = TextLayout::layout(text, f, options, fonts());
    f.leading = 7;
    const TextLayoutResult loose = TextLayout::layout(text, f, options, fonts());
    // Two lines have one gap between them, so a leading of 7 adds 7 once and moves the second line
    // down by as much.
    EXPECT_NEAR(loose.textHeight - tight.textHeight, 7, 0.01);
    EXPECT_NEAR(loose.lines[1].area.y - tight.lines[1].area.y, 7, 0.01);
}

TEST(TextLayout, AutoScaleShrinksUntilTheTextFits)
{
    TextLayoutOptions options;
    options.width = 100;
    options.height = 30;
    options.autoScale = true;
    const TextLayoutResult result =
        TextLayout::layout(RichText::plain("とても長い文章がここに入ります"), format(28), options, fonts());
    // Both limits have to hold at the reduced size. The 0.01 allows for float rounding.
    EXPECT_LT(result.fontSize, 28);
    EXPECT_LE(result.textHeight, 30.01);
    EXPECT_LE(result.textWidth, 100.01);
    options.autoScale = false;
    // Without auto scale the requested size is kept.
    EXPECT_EQ(TextLayout::layout(RichText::plain("あ"), format(28), options, fonts()).fontSize, 28);
}

TEST(TextLayout, AutoSizeGrowsTheBox)
{
    TextLayoutOptions options;
    options.width = 50;
    options.height = 10;
    options.autoSize = AutoSize::Horizontal;
    const TextLayoutResult wide =
        TextLayout::layout(RichText::plain("あいうえおかき"), format(), options, fonts());
    EXPECT_EQ(wide.lines.size(), 1U);
    // Seven full-width characters at size 20 take 7 x 20 = 140. The height stays at the given 10,
    // since only the width may grow.
    EXPECT_NEAR(wide.width, 140, 0.5);
    EXPECT_EQ(wide.height, 10);
    options.autoSize = AutoSize::Vertical;
    const TextLayoutResult tall =
        TextLayout::layout(RichText::plain("あいうえおかき"), format(), options, fonts());
    EXPECT_GT(tall.lines.size(), 1U);
    // Now the width is fixed, so the text wraps and the height grows to hold the lines.
    EXPECT_EQ(tall.width, 50);
    EXPECT_NEAR(tall.height, tall.textHeight, 0.01);
}

TEST(TextLayout, KerningCanBeTurnedOff)
{
    TextFormat f = format(40);
    TextLayoutOptions options;
    options.autoSize = AutoSize::Both;
    // A and V are a classic kerning pair, so the repeated letters add up to a clear difference in
    // width.
    const float kerned = TextLayout::layout(RichText::plain("AVAVAVAV"), f, options, fonts()).textWidth;
    f.kerning = false;
    const float plain = TextLayout::layout(RichText::plain("AVAVAVAV"), f, options, fonts()).textWidth;
    EXPECT_LT(kerned, plain);
}

// The literal is split before the 'a' because a hex escape takes in every hex digit that follows,
// and 'a' would become part of the last one. The three quads are the missing character, the 'a'
// and the replacement for the bad byte.
TEST(TextLayout, DrawsABoxForAMissingGlyphAndForBadBytes)
{
    TextLayoutOptions options;
    options.autoSize = AutoSize::Both;
    // U+10FFFD (private use) is in no font; the bad byte becomes U+FFFD.
    const TextLayoutResult result = TextLayout::layout(RichText::plain("\xF4\x8F\xBF\xBD"
                                                                       "a\xFF"),
                                                       format(), options, fonts());
    const std::vector<GlyphQuad> quads = TextLayout::quads(result, fonts());
    EXPECT_EQ(quads.size(), 3U);
    for (const GlyphQuad& q : quads) {
        EXPECT_GT(q.width, 0);
        EXPECT_GT(q.height, 0);
    }
}

TEST(TextLayout, EmptyTextHasOneEmptyLine)
{
    TextLayoutOptions options;
    options.width = 100;
    options.height = 100;
    const TextLayoutResult result = TextLayout::layout(RichText::plain(""), format(), options, fonts());
    EXPECT_TRUE(TextLayout::quads(result, fonts()).empty());
    EXPECT_EQ(result.lines.size(), 1U);
    // The empty line still has the height of a line, so an empty text takes up room.
    EXPECT_GT(result.textHeight, 0);
}

TEST(TextLayout, LaysOutAHundredThousandCharacters)
{
    const std::string sentence = "吾輩は猫である。名前はまだ無い。Where was I born? ";
    std::string text;
    // Counts decoded characters, not bytes: the Japanese ones take three bytes each in UTF-8. The
    // sentence has 34 characters, and the loop adds whole sentences until the total reaches
    // 100000.
    for (std::size_t n = 0; n < 100000; n += decodeUtf8(sentence).size()) {
        text += sentence;
    }
    TextLayoutOptions options;
    options.width = 600;
    options.height = 800;
    const TextLayoutResult result = TextLayout::layout(RichText::plain(text), format(), options, fonts());
    EXPECT_GT(result.lines.size(), 2000U);
    // The bound lies well below the character count because 4 of every 34 characters are spaces,
    // which need not produce a quad.
    EXPECT_GT(TextLayout::quads(result, fonts()).size(), 80000U);
    for (const TextLine& line : result.lines) {
        // ASSERT stops at the first line that is too wide instead of reporting thousands of them.
        ASSERT_LE(line.area.width, 600);
    }
}

TEST(TextLayout, GlyphQuadsComeFromTheAtlas)
{
    TextLayoutOptions options;
    options.autoSize = AutoSize::Both;
    const TextLayoutResult result =
        TextLayout::layout(RichText::plain("漢字漢字"), format(), options, fonts());
    const std::vector<GlyphQuad> quads = TextLayout::quads(result, fonts());
    ASSERT_EQ(quads.size(), 4U);
    EXPECT_EQ(quads[0].u0, quads[2].u0); // the same glyph is cached once
    EXPECT_LT(quads[0].x, quads[1].x);
    const AtlasPage& page = fonts().atlas().pages().at(quads[0].page);
    const int size = fonts().atlas().pageSize();
    int inked = 0;
    // The quad's texture coordinates are fractions of the page, so multiplying by the page size
    // gives pixel positions. The page stores one value per pixel, row after row.
    for (int y = static_cast<int>(quads[0].v0 * size); y < static_cast<int>(quads[0].v1 * size); ++y) {
        for (int x = static_cast<int>(quads[0].u0 * size); x < static_cast<int>(quads[0].u1 * size); ++x) {
            inked += page.pixels[static_cast<std::size_t>(y * size + x)] > 128 ? 1 : 0;
        }
    }
    // Shows that the region holds a drawn glyph and not just reserved blank space.
    EXPECT_GT(inked, 20);
}

TEST(TextLayout, PixelScaleRastersSharperGlyphsOfTheSameSize)
{
    TextLayoutOptions options;
    options.autoSize = AutoSize::Both;
    const TextLayoutResult result = TextLayout::layout(RichText::plain("字"), format(), options, fonts());
    const std::vector<GlyphQuad> normal = TextLayout::quads(result, fonts());
    // The same layout is used again, so only the raster scale differs: the quad stays about as
    // wide while its share of the atlas grows.
    const std::vector<GlyphQuad> sharp = TextLayout::quads(result, fonts(), 2);
    ASSERT_EQ(sharp.size(), 1U);
    EXPECT_NEAR(sharp[0].width, normal[0].width, 1.0);
    EXPECT_GT(sharp[0].u1 - sharp[0].u0, normal[0].u1 - normal[0].u0);
}

TEST(TextLayout, HtmlLinksAndUnderlinesGetTheirAreas)
{
    const RichText text =
        HtmlText::parse("<p align=\"center\">see <a href=\"https://example.org/\"><u>here</u></a></p>");
    TextLayoutOptions options;
    options.width = 400;
    options.height = 100;
    const TextLayoutResult result = TextLayout::layout(text, format(), options, fonts());
    ASSERT_EQ(result.links.size(), 1U);
    ASSERT_EQ(result.underlines.size(), 1U);
    const TextRect& area = result.links[0].area;
    // The underline and the link cover the same word, so both areas must start at the same place
    // and have the same width.
    EXPECT_NEAR(result.underlines[0].x, area.x, 0.01);
    EXPECT_NEAR(result.underlines[0].width, area.width, 0.01);
    const TextLink* hit = result.linkAt(area.x + 1, area.y + 1);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->href, "https://example.org/");
    // Five units to the left of the link lies the ordinary text, which must not count as a hit.
    EXPECT_EQ(result.linkAt(area.x - 5, area.y + 1), nullptr);
    // The paragraph's own alignment wins over the left alignment set in the format.
    EXPECT_NEAR(result.lines[0].area.x * 2 + result.lines[0].area.width, 400, 0.01); // centred paragraph
}

TEST(GlyphAtlas, StartsOverWhenFullAndBumpsItsGeneration)
{
    // One page of 64 x 64 is far too small for forty different glyphs at size 30, so the atlas has
    // to start over during the loop.
    GlyphAtlas atlas(GlyphAtlas::Options{64, 1});
    const std::shared_ptr<const FontFace> face = fonts().face(kDefaultFontName, false);
    ASSERT_NE(face, nullptr);
    const std::uint64_t before = atlas.generation();
    for (std::uint32_t glyph = 1000; glyph < 1040; ++glyph) {
        const AtlasGlyph& placed = atlas.glyph(*face, glyph, 30);
        // Each place is checked right after its glyph is requested, since a later request may
        // start the atlas over and make it stale.
        EXPECT_LE(placed.x + placed.width, 64);
        EXPECT_LE(placed.y + placed.height, 64);
    }
    // The generation is how a holder of old places can tell that they are no longer valid.
    EXPECT_GT(atlas.generation(), before);
    EXPECT_EQ(atlas.pages().size(), 1U);
}

} // namespace
} // namespace vesk::engine
