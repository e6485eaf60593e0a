/*
 * Checks what the installed theme gives to pop-ups, scroll bars and text input, partly by reading
 * pixels from a drawn stage. The fixture installs the theme on a test renderer, and each test
 * builds controls that pick up their look from it. Scroll thumbs are examined in the middle of a
 * drag, with the finger still down, and are recognised by shape because the list does not name
 * them. Some pictures are also written to the temporary folder for viewing.
 */
#include "vesk/common/display/VeskTheme.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/List.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/TextInput.hpp"
#include "engine/ui/ThreeSliceImage.hpp"
#include "engine/ui/UiTestSupport.hpp"
#include "vesk/common/display/TextEditorUtil.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vesk::common {
namespace {

using namespace engine;
using namespace engine::testing;

class VeskThemeTest : public ::testing::Test {
protected:
    // The installed theme is global. It is taken out here, while the renderer it was made with
    // still exists, so later tests do not inherit it.
    ~VeskThemeTest() override { Theme::install(nullptr); }

    GlTestContext gl{640, 1136};
    std::shared_ptr<VeskTheme> theme = VeskTheme::install(gl.renderer.get());
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(640, 1136);
};

// The list's thumb for one direction: the child that is neither a row nor the background.
DisplayObject* visibleThumb(List& list)
{
    // A thumb is under 20 on one axis and over 20 on the other. The 200 by 200 rows and the
    // full-size background fail that test, and the view port is skipped outright. Null means that
    // no bar is showing.
    for (const auto& child : list.children()) {
        if (child->visible() && child.get() != &list.viewPort() && child->bounds().width < 20 &&
            child->bounds().height > 20) {
            return child.get();
        }
        if (child->visible() && child.get() != &list.viewPort() && child->bounds().height < 20 &&
            child->bounds().width > 20) {
            return child.get();
        }
    }
    return nullptr;
}

std::shared_ptr<List> makeList(Stage& stage, ListLayout::Direction direction,
                               const std::string& styleName = {})
{
    auto list = std::make_shared<List>();
    list->setStyleName(styleName);
    list->setSize(640, 600);
    ListLayout layout;
    layout.direction = direction;
    list->setLayout(layout);
    list->setItemRendererFactory([] { return std::make_shared<FixedRow>(200, 200); });
    std::vector<std::any> items;
    // Fifty rows of 200 come to 10000, far more than the 640 by 600 list shows, so it can scroll
    // in either direction.
    for (int i = 0; i < 50; ++i) {
        items.emplace_back(i);
    }
    list->setDataProvider(std::move(items));
    stage.addChild(list);
    list->validate();
    return list;
}

TEST_F(VeskThemeTest, ModalPopUpsLieOnAHalfBlackShade)
{
    stage->addChild(std::make_shared<Quad>(640, 1136, 0xFFFFFF));
    PopUpManager popUps(stage, 640, 1136);
    popUps.addPopUp(std::make_shared<Quad>(100, 100, 0xFFFFFF));

    const Pixels pixels = gl.renderer->snapshotStage(*stage);
    PngFile::write(std::filesystem::temp_directory_path() / "vesk_theme_shade.png", pixels);
    // Both points lie outside the centred 100 by 100 pop-up, which covers 270 to 370 across and
    // 518 to 618 down. White under a half black shade gives 255 / 2, about 128.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{600, 1100}}) {
        const auto px = pixelAt(pixels, x, y);
        EXPECT_NEAR(px[0], 128, 2) << x;
        EXPECT_NEAR(px[1], 128, 2) << x;
    }
    EXPECT_EQ(pixelAt(pixels, 320, 568)[0], 255); // the centred pop-up itself
}

TEST_F(VeskThemeTest, VerticalBarsTakeTheRedThumbAndOthersTheBaseOrNone)
{
    const auto vertical = makeList(*stage, ListLayout::Direction::Vertical);
    stage->touchAt(1, TouchPhase::Began, {320, 500});
    // Six moves of 40 take the finger from 500 up to 260, with a frame between them. The touch
    // ends only after the checks, so the thumb is looked up during the drag.
    for (int i = 1; i <= 6; ++i) {
        stage->advanceTime(kFrame);
        stage->touchAt(1, TouchPhase::Moved, {320, 500.0F - 40.0F * i});
    }
    // The red thumb is a three-slice image; the horizontal bar further down is a plain Quad, so
    // the type alone tells the two apart.
    const auto* thumb = dynamic_cast<ThreeSliceImage*>(visibleThumb(*vertical));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->name(), VeskTheme::RED_VERTICAL_SIMPLE_SCROLL_BAR_THUMB);
    const Pixels pixels = gl.renderer->snapshotStage(*stage);
    PngFile::write(std::filesystem::temp_directory_path() / "vesk_theme_thumb.png", pixels);
    const Rectangle area = thumb->bounds();
    // The middle of the thumb is sampled, away from its rounded ends.
    const auto px = pixelAt(pixels, static_cast<int>(area.x + area.width / 2),
                            static_cast<int>(area.y + area.height / 2));
    EXPECT_GT(px[0], 150); // red
    EXPECT_LT(px[1], 60);
    stage->touchAt(1, TouchPhase::Ended, {320, 260});
    // The vertical list goes before the next ones come, so it cannot lie on the stage with them
    // during their drags.
    stage->removeChild(*vertical);

    // An unnamed horizontal list gets the base theme's bar, while the banner style must show none
    // at all.
    for (const auto& [styleName, expectBar] :
         {std::pair{std::string(), true}, std::pair{std::string(VeskTheme::BANNER_LIST_NAME), false}}) {
        const auto horizontal = makeList(*stage, ListLayout::Direction::Horizontal, styleName);
        stage->touchAt(2, TouchPhase::Began, {500, 300});
        for (int i = 1; i <= 6; ++i) {
            stage->advanceTime(kFrame);
            stage->touchAt(2, TouchPhase::Moved, {500.0F - 40.0F * i, 300});
        }
        DisplayObject* bar = visibleThumb(*horizontal);
        EXPECT_EQ(bar != nullptr, expectBar) << styleName;
        if (bar != nullptr) {
            EXPECT_NE(dynamic_cast<Quad*>(bar), nullptr) << styleName;
        }
        stage->touchAt(2, TouchPhase::Ended, {260, 300});
        stage->removeChild(*horizontal);
    }
}

TEST_F(VeskThemeTest, RedThumbHasRoundEndsAndAnOpaqueMiddle)
{
    const std::vector<std::uint8_t> first = VeskTheme::redThumbPixels();
    // Two calls must give the same bytes, so the pixels depend on no changing state.
    EXPECT_EQ(first, VeskTheme::redThumbPixels());
    ASSERT_NE(theme->redThumbTexture(), nullptr);
    EXPECT_EQ(theme->redThumbTexture()->height(), VeskTheme::THUMB_HEIGHT);
    // Opaque down the middle, transparent in the corners that the round ends leave out.
    const auto alpha = [&](int x, int y) {
        // Four bytes to a pixel with alpha last: the pixel at 0, 0 has its alpha in byte 3.
        return first[static_cast<std::size_t>((y * VeskTheme::THUMB_WIDTH + x) * 4 + 3)];
    };
    EXPECT_EQ(alpha(4, 12), 255);
    // The limit is 60 and not 0, so a faintly smoothed edge still passes.
    EXPECT_LT(alpha(0, 0), 60);
    EXPECT_LT(alpha(7, 23), 60);
}

TEST_F(VeskThemeTest, TypedTextIsNotoSansTwentyBlack)
{
    auto input = std::make_shared<TextInput>();
    input->setTextEditorFactory(&TextEditorUtil::customTextEditorFactory);
    input->setSize(400, 60);
    stage->addChild(input);
    input->setText("ab");
    // The format is read after validation, once the editor factory and the theme have been applied
    // to the field.
    input->validate();
    EXPECT_EQ(input->field().format().font, "NotoSans");
    EXPECT_EQ(input->field().format().size, 20);
    EXPECT_EQ(input->field().format().color, 0x000000U);
}

} // namespace
} // namespace vesk::common
