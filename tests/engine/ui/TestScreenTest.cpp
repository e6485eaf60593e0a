// A test screen of the kit drawn headless and compared with its golden picture.

#include "UiTestSupport.hpp"
#include "support/GoldenImage.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Texture.hpp"
#include "engine/display/text/FontRegistry.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Alert.hpp"
#include "engine/ui/Callout.hpp"
#include "engine/ui/Label.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/Slider.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using namespace testing;

// A bitmap font of the ten digits, rasterised from the bold system font into a 256 x 64 page.
std::shared_ptr<Texture> registerCounterFont(Renderer& renderer, FontRegistry& fonts)
{
    const FontFace& face = *fonts.face(kDefaultFontName, true);
    constexpr int kPage = 256;
    constexpr int kCell = 24;
    // Zero-filled, so whatever no glyph covers stays fully transparent. Ten cells of 24 take 240
    // of the 256 columns.
    std::vector<std::uint8_t> bgra(kPage * 64 * 4, 0);
    std::string xml =
        "<font><info face=\"counter\" size=\"32\"/><common lineHeight=\"40\" base=\"32\"/><chars>";
    for (int d = 0; d < 10; ++d) {
        std::vector<ShapedGlyph> glyphs;
        const std::u32string digit(1, static_cast<char32_t>(U'0' + d));
        face.shape(digit, 0, 1, true, glyphs);
        const GlyphBitmap bitmap = face.rasterize(glyphs.at(0).glyph, 32);
        const int x0 = d * kCell;
        // The limits keep a large glyph inside its own cell and the page; without them it would
        // run into the next digit or past the buffer.
        for (int y = 0; y < bitmap.height && y < 64; ++y) {
            for (int x = 0; x < bitmap.width && x < kCell; ++x) {
                // Four bytes per pixel, row by row. For digit 3, whose cell starts at 72, pixel x
                // 5, y 2 is at (2 * 256 + 72 + 5) * 4 = 2356.
                const auto i = static_cast<std::size_t>(((y)*kPage + x0 + x) * 4);
                bgra[i] = 40;      // blue
                bgra[i + 1] = 200; // green
                bgra[i + 2] = 255; // red: a gold counter
                // The glyph's coverage becomes the alpha while the colour stays constant, so soft
                // edges fade out without changing hue.
                bgra[i + 3] = bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + x)];
            }
        }
        // 48 is the code of '0'. Width and height are cut to the same limits as the copy above, so
        // the font never refers to pixels that were not written. The offset from the line top is
        // the base of 32 less the glyph's rise: a rise of 23 gives 9. The advance is scaled from
        // font units to 32 pixels and truncated, so 600 of 1000 units give 19.
        xml += "<char id=\"" + std::to_string(48 + d) + "\" x=\"" + std::to_string(x0) +
               "\" y=\"0\" width=\"" + std::to_string(std::min(bitmap.width, kCell)) + "\" height=\"" +
               std::to_string(std::min(bitmap.height, 64)) + "\" xoffset=\"" + std::to_string(bitmap.left) +
               "\" yoffset=\"" + std::to_string(32 - bitmap.top) + "\" xadvance=\"" +
               std::to_string(static_cast<int>(glyphs[0].advance * 32 / face.unitsPerEm())) + "\"/>";
    }
    xml += "</chars></font>";
    auto page = Texture::fromBgra(renderer, bgra, kPage, 64);
    fonts.registerBitmapFont("counterFont", std::make_shared<BitmapFont>(BitmapFont::parse(xml, kPage, 64)),
                             page);
    return page;
}

// A list row whose children are built once in initialize() and then updated in draw() from the
// current item and selection. The same object can thus show another item later without being
// rebuilt.
class Row : public ListItemRenderer {
protected:
    void initialize() override
    {
        background_ = std::make_shared<Quad>(560, 80, 0x3A3A46);
        // The lambda is called on the spot, to fill in a format within the argument list.
        label_ = std::make_shared<TextField>(520, 80, "", [] {
            TextFormat f;
            f.size = 26;
            f.color = 0xFFFFFF;
            f.horizontalAlign = HAlign::Left;
            return f;
        }());
        label_->setX(20);
        // The background is added first so that the label is drawn over it.
        addChild(background_);
        addChild(label_);
    }
    void draw() override
    {
        // Without data, or with an item that is not a std::string, the cast yields null and the
        // label keeps its text.
        if (const auto* item = data() ? std::any_cast<std::string>(data()) : nullptr) {
            label_->setText(*item);
        }
        background_->setColor(isSelected() ? 0xEF0B60 : 0x3A3A46);
        // Reports the size of the background. With the list's left padding of 20, a 560 wide row
        // leaves 20 free on the right of the 600 wide list.
        saveMeasurements(560, 80);
    }

private:
    std::shared_ptr<Quad> background_;
    std::shared_ptr<TextField> label_;
};

TEST(TestScreen, MatchesItsGoldenPicture)
{
    GlTestContext gl(640, 1136);
    FontRegistry& fonts = FontRegistry::shared();
    const auto page = registerCounterFont(*gl.renderer, fonts);
    auto stage = std::make_shared<Stage>(640, 1136);
    stage->setColor(0x101018);

    const std::string paragraph =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。「何でも薄暗いじめじめした所」で"
        "ニャーニャー泣いていた事だけは記憶している。";
    TextFormat small;
    small.size = 22;
    small.color = 0xFFFFFF;
    small.horizontalAlign = HAlign::Left;
    small.verticalAlign = VAlign::Top;
    auto smallText = std::make_shared<TextField>(600, 150, paragraph, small);
    smallText->setPosition(20, 20);
    TextFormat large = small;
    large.size = 34;
    large.bold = true;
    large.color = 0xFFD0E0;
    auto largeText = std::make_shared<TextField>(600, 200, paragraph, large);
    largeText->setPosition(20, 150);
    TextFormat counterFormat;
    counterFormat.font = "counterFont";
    counterFormat.size = -1;
    counterFormat.color = 0xFFFFFF;
    counterFormat.horizontalAlign = HAlign::Right;
    auto counter = std::make_shared<TextField>(300, 48, "1234567890", counterFormat);
    counter->setPosition(320, 360);

    auto slider = std::make_shared<Slider>();
    slider->setRange(0, 1);
    slider->setValue(0.3F);
    slider->setPosition(180, 1040);

    auto list = std::make_shared<List>();
    list->setSize(600, 420);
    list->setPosition(20, 500);
    ListLayout layout;
    layout.gap = 12;
    // Rows are 80 high and so start every 92 from 12 on; the fifth, at 380, is cut by the list's
    // height of 420.
    layout.paddingTop = 12;
    layout.paddingLeft = 20;
    list->setLayout(layout);
    list->setItemRendererFactory([] { return std::make_shared<Row>(); });
    std::vector<std::any> rows;
    for (int i = 1; i <= 100; ++i) {
        // The sum is a std::string, the type Row::draw() casts to; a bare literal would be stored
        // as a pointer and not be shown.
        rows.emplace_back("項目 " + std::to_string(i) + " — row " + std::to_string(i));
    }
    list->setDataProvider(std::move(rows));
    // Indexes start at 0 but labels at 1, so the highlighted row is the one labelled 2.
    list->setSelectedIndex(1);

    for (const auto& child :
         std::vector<std::shared_ptr<DisplayObject>>{smallText, largeText, counter, slider, list}) {
        stage->addChild(child);
    }
    // Pop-ups are added after the other children, so the callout and the alert lie above them in
    // the picture.
    PopUpManager manager(stage, 640, 1136);
    auto tip = std::make_shared<Label>("つまみを動かす");
    Callout::show(manager, tip, slider->thumb(), Callout::Position::Above);
    Alert::show(manager, "お知らせ", "通信エラーが発生しました。\n\n再試行しますか？", {"はい", "いいえ"});
    // validate() is not called in this case, so these frames give the components time to lay
    // themselves out before the picture is taken.
    advanceFrames(*stage, 2);

    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "ui/test_screen.png",
                                       "vesk_ui_test_screen");
    // The registry is shared across the process, so the font is taken out again, but only after
    // the snapshot, which still draws the counter with it.
    fonts.unregisterBitmapFont("counterFont");
}

} // namespace
} // namespace vesk::engine
