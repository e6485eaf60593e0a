/*
 * Checks a text field from its layout to the pixels on the stage: glyph positions, atlas uploads,
 * partial reveal, window density and link taps. Most tests put a field on a stage, take a snapshot
 * and look at the pixels or at the quads drawn. The quads are those of the last drawing, so a
 * snapshot must come between a change and the check of its quads. Tests that only need layout or
 * touches run without a GL context.
 */
#include "engine/display/text/TextField.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/TouchPhase.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::engine {
namespace {

using testing::GlTestContext;

// White text lets inkedPixels read a single channel, and the top left alignment makes the place of
// the first line predictable.
TextFormat whiteLeft(float size)
{
    TextFormat f;
    f.size = size;
    f.color = 0xFFFFFF;
    f.horizontalAlign = HAlign::Left;
    f.verticalAlign = VAlign::Top;
    return f;
}

// Counts pixels whose red value is above 128. The ranges exclude x1 and y1, so a rectangle may end
// at the image's width and height.
int inkedPixels(const Pixels& p, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += testing::pixelAt(p, x, y)[0] > 128 ? 1 : 0;
        }
    }
    return count;
}

TEST(TextField, DrawsItsGlyphsWhereTheLayoutPutThem)
{
    GlTestContext gl(200, 100);
    Stage stage(200, 100);
    auto field = std::make_shared<TextField>(200, 100, "日本語テキスト", whiteLeft(24));
    stage.addChild(field);
    const Pixels pixels = gl.renderer->snapshotStage(stage);
    const float right = field->textBounds().right();
    EXPECT_GT(inkedPixels(pixels, 0, 0, static_cast<int>(right), 40), 300);
    // The 2 pixels of slack keep the soft edge of the last glyph out of the count.
    EXPECT_EQ(inkedPixels(pixels, static_cast<int>(right) + 2, 0, 200, 100), 0);
    EXPECT_EQ(inkedPixels(pixels, 0, 45, 200, 100), 0);
}

// Glyphs rasterised after the atlas page was first uploaded reach the texture, and the page's
// earlier glyphs stay as they were drawn.
TEST(TextField, GlyphsAddedLaterReachTheAtlasTexture)
{
    GlTestContext gl(200, 200);
    // The fields share this registry and so one atlas, which is what makes the later glyphs land
    // beside the earlier ones.
    FontRegistry fonts;
    fonts.loadSystemFonts();
    Stage stage(200, 200);
    auto first = std::make_shared<TextField>(200, 50, "日本語", whiteLeft(24), fonts);
    stage.addChild(first);
    const Pixels before = gl.renderer->snapshotStage(stage);
    for (const char* text : {"漢字と仮名", "数字12345"}) {
        // The child count is read before the new field is added: the first round gives size 24 at
        // y 60, the second size 40 at y 120.
        auto next =
            std::make_shared<TextField>(200, 50, text, whiteLeft(stage.numChildren() == 1 ? 24 : 40), fonts);
        next->setY(static_cast<float>(stage.numChildren()) * 60);
        stage.addChild(next);
        const Pixels after = gl.renderer->snapshotStage(stage);
        const int top = static_cast<int>(next->y());
        EXPECT_GT(inkedPixels(after, 0, top, 200, top + 50), 300) << text;
        // The first 50 rows, 200 pixels of 4 bytes each, hold the first field and must not change.
        EXPECT_TRUE(std::equal(before.rgba.begin(), before.rgba.begin() + 200 * 50 * 4, after.rgba.begin()));
    }
}

// Once the atlas starts over, its texture's rows of the older glyphs are never shown: a text
// draws as it draws on a fresh atlas.
TEST(TextField, DrawsAfterTheAtlasStartsOverAsOnAFreshAtlas)
{
    GlTestContext gl(200, 100);
    // Each call builds a new stage and field, so only the registry passed in, with its atlas,
    // carries over from one drawing to the next.
    const auto draw = [&gl](FontRegistry& fonts, const char* text, int size) {
        Stage stage(200, 100);
        stage.addChild(std::make_shared<TextField>(200, 100, text, whiteLeft(size), fonts));
        return gl.renderer->snapshotStage(stage);
    };
    FontRegistry fresh;
    fresh.loadSystemFonts();
    const Pixels expected = draw(fresh, "数字と仮名", 20);

    FontRegistry fonts;
    fonts.loadSystemFonts();
    // Large glyphs fill part of the atlas and its texture first, so that stale rows would show up
    // in the comparison below.
    static_cast<void>(draw(fonts, "日本語テキスト漢字", 48));
    fonts.atlas().clear();
    const Pixels after = draw(fonts, "数字と仮名", 20);
    EXPECT_GT(inkedPixels(after, 0, 0, 200, 100), 300);
    EXPECT_EQ(after.rgba, expected.rgba);
}

TEST(TextField, ARevealDrawsTheFirstGlyphsOfTheLaidOutTextWithoutLayingItOutAgain)
{
    GlTestContext gl(200, 100);
    Stage stage(200, 100);
    auto field = std::make_shared<TextField>(200, 100, "一二三\n四五", whiteLeft(24));
    stage.addChild(field);
    field->setRevealedGlyphs(2);
    static_cast<void>(gl.renderer->snapshotStage(stage));
    // The newline yields no quad, so the whole text counts five glyphs, not six.
    EXPECT_EQ(field->drawnQuads().size(), 2u);
    const float firstX = field->drawnQuads().at(0).x;
    field->setRevealedGlyphs(4);
    static_cast<void>(gl.renderer->snapshotStage(stage));
    ASSERT_EQ(field->drawnQuads().size(), 4u);
    EXPECT_EQ(field->drawnQuads().at(0).x, firstX) << "the same layout";
    EXPECT_GT(field->drawnQuads().at(3).y, field->drawnQuads().at(0).y)
        << "the fourth glyph opens the second line";
    // An empty optional lifts the limit, and all five glyphs are drawn.
    field->setRevealedGlyphs(std::nullopt);
    static_cast<void>(gl.renderer->snapshotStage(stage));
    EXPECT_EQ(field->drawnQuads().size(), 5u);
}

TEST(TextField, RastersAtTheDensityOfTheWindow)
{
    GlTestContext gl(200, 100);
    Stage stage(200, 100);
    auto field = std::make_shared<TextField>(200, 100, "字", whiteLeft(24));
    stage.addChild(field);
    static_cast<void>(gl.renderer->snapshotStage(stage));
    const GlyphQuad normal = field->drawnQuads().at(0);
    // The window is now twice the stage in both directions. The quad keeps its size in stage
    // units, while its glyph takes up twice the width in the atlas.
    stage.setWindowSize(400, 200);
    static_cast<void>(gl.renderer->snapshotStage(stage));
    const GlyphQuad sharp = field->drawnQuads().at(0);
    EXPECT_NEAR(sharp.width, normal.width, 1.0);
    EXPECT_NEAR(sharp.u1 - sharp.u0, (normal.u1 - normal.u0) * 2, 2.0 / 512);
}

TEST(TextField, RelaysOutWhenTheTextChanges)
{
    TextField field(100, 100, "あ", whiteLeft(20));
    const float one = field.textBounds().width;
    field.setText("ああ");
    // No explicit layout call is needed: reading the bounds after setText already gives the new
    // width.
    EXPECT_NEAR(field.textBounds().width, one * 2, 0.01);
    field.setAutoSize(AutoSize::Horizontal);
    // With horizontal auto size the field's own bounds follow the text instead of the 100 it was
    // created with.
    EXPECT_NEAR(field.localBounds().width, one * 2, 0.01);
}

TEST(TextField, TappedHttpsLinksGoToTheHandler)
{
    Stage stage(400, 100);
    auto field = std::make_shared<TextField>(
        400, 100, "<a href=\"https://a.test/\">https</a> <a href=\"http://b.test/\">http</a>", whiteLeft(24));
    field->setIsHtml(true);
    std::vector<std::string> opened;
    field->setLinkHandler([&](const std::string& href) { opened.push_back(href); });
    stage.addChild(field);
    for (const TextLink& link : field->layout().links) {
        // A point 2 units inside the area hits the link. Began and Ended use the same touch id and
        // place, which makes a tap.
        const Point p{link.area.x + 2, link.area.y + 2};
        stage.touchAt(1, TouchPhase::Began, p);
        stage.touchAt(1, TouchPhase::Ended, p);
    }
    // Proves that the http link was laid out and tapped as well, so its absence from the opened
    // list means it was refused.
    ASSERT_EQ(field->layout().links.size(), 2U);
    EXPECT_EQ(opened, std::vector<std::string>{"https://a.test/"});
}

} // namespace
} // namespace vesk::engine
