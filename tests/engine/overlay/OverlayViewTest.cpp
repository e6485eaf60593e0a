/*
 * Draws an overlay tree through an OverlayView on a real stage and checks pixels of the snapshot.
 * The fixture puts the view above a plain quad, so a pixel the overlay leaves open shows the
 * quad's colour 0x102030. Tests add nodes to the shared root, take a snapshot, change the nodes or
 * the GL context, and take another to see that the view follows.
 */
#include "engine/overlay/OverlayView.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/overlay/OverlayPicture.hpp"
#include "engine/overlay/OverlayShape.hpp"
#include "engine/overlay/OverlayText.hpp"

#include "engine/display/GlTestContext.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vesk::engine {
namespace {

using testing::GlTestContext;
using testing::pixelAt;

// A picture of one colour, given as B, G, R, A.
std::shared_ptr<OverlayPicture> solidPicture(int width, int height, std::array<std::uint8_t, 4> bgra)
{
    // The bytes are in B, G, R, A order while snapshots are read as R, G, B, so {0, 0, 255, 255}
    // here shows up as red {255, 0, 0}.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) {
        bytes.insert(bytes.end(), bgra.begin(), bgra.end());
    }
    return std::make_shared<OverlayPicture>(width, height, std::move(bytes));
}

std::array<int, 3> rgbAt(const Pixels& shot, int x, int y)
{
    const auto p = pixelAt(shot, x, y);
    return {p[0], p[1], p[2]};
}

class OverlayViewTest : public ::testing::Test {
protected:
    OverlayViewTest()
    {
        // The quad goes in first because later children draw on top; added after the view it would
        // hide the overlay.
        stage->addChild(std::make_shared<Quad>(640, 1136, 0x102030));
        stage->addChild(view);
    }
    ~OverlayViewTest() override { stage->dispose(); }

    // Members are built in this order and destroyed in reverse: the GL context exists before the
    // stage and outlives it, and root must come before view, which is built from it.
    GlTestContext gl{640, 1136};
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<OverlayObject> root = std::make_shared<OverlayObject>();
    std::shared_ptr<OverlayView> view = std::make_shared<OverlayView>(root);
};

TEST_F(OverlayViewTest, PicturesShapesAndTextDrawOverTheStageWithTheirNodesTransform)
{
    auto picture = solidPicture(40, 20, {0, 0, 255, 255});
    // Scaled by 2 the 40 wide picture covers x 100 to 180, so the probe at 175 hits it and the one
    // at 185 sees the background.
    picture->x = 100;
    picture->y = 100;
    picture->scaleX = 2;
    root->addChild(picture);
    auto group = std::make_shared<OverlayObject>();
    // The alpha sits on the group and not on the shape, so the blend is right only if a parent's
    // alpha reaches its children. Green is then halfway between 0xFF and 0x20, about 143.
    group->x = 300;
    group->y = 400;
    group->alpha = 0.5F;
    auto shape = std::make_shared<OverlayShape>();
    shape->drawRoundRect(0, 0, 175, 20, 8, 8, OverlayFill::solid(0x00FF00));
    group->addChild(shape);
    root->addChild(group);
    auto text = std::make_shared<OverlayText>("ver. 1.0.0", TextFormat{.size = 20, .color = 0xFFFFFF}, 640);
    text->y = 1000;
    root->addChild(text);

    const auto shot = gl.renderer->snapshotStage(*stage);
    PngFile::write(std::filesystem::current_path() / "overlay_view.png", shot);
    EXPECT_EQ(rgbAt(shot, 175, 110), (std::array<int, 3>{255, 0, 0})) << "scaled to 80 wide";
    EXPECT_EQ(rgbAt(shot, 185, 110), (std::array<int, 3>{0x10, 0x20, 0x30}));
    const auto half = rgbAt(shot, 380, 410);
    EXPECT_NEAR(half[1], (0xFF + 0x20) / 2, 3) << "the group's alpha applies";
    EXPECT_EQ(rgbAt(shot, 300, 400), (std::array<int, 3>{0x10, 0x20, 0x30})) << "the corner stays open";
    bool lit = false;
    // Glyph edges are not known to the pixel, so the scan accepts one bright pixel in the middle
    // of the 640 wide text line.
    for (int x = 200; x < 440 && !lit; ++x) {
        for (int y = 1000; y < 1030 && !lit; ++y) {
            lit = rgbAt(shot, x, y)[0] > 200;
        }
    }
    EXPECT_TRUE(lit) << "the version text is drawn";
}

TEST_F(OverlayViewTest, ChangesShowOnTheNextFrameAndTouchesPassThrough)
{
    auto shape = std::make_shared<OverlayShape>();
    shape->drawRect(0, 0, 50, 50, OverlayFill::solid(0xFF0000));
    root->addChild(shape);
    EXPECT_EQ(rgbAt(gl.renderer->snapshotStage(*stage), 10, 10), (std::array<int, 3>{255, 0, 0}));

    // The new rectangle has the same size and place, so only a repaint of the contents can turn
    // the pixel blue; a view that compared bounds alone would still show red.
    shape->clear();
    shape->drawRect(0, 0, 50, 50, OverlayFill::solid(0x0000FF));
    EXPECT_EQ(rgbAt(gl.renderer->snapshotStage(*stage), 10, 10), (std::array<int, 3>{0, 0, 255}));
    shape->visible = false;
    EXPECT_EQ(rgbAt(gl.renderer->snapshotStage(*stage), 10, 10), (std::array<int, 3>{0x10, 0x20, 0x30}));
    // Made visible again before the removal, so that the background in the next snapshot is due to
    // removeChild and not to the hidden flag.
    shape->visible = true;
    root->removeChild(*shape);
    EXPECT_EQ(rgbAt(gl.renderer->snapshotStage(*stage), 10, 10), (std::array<int, 3>{0x10, 0x20, 0x30}));

    // The shape is back and visible under the point, so a miss shows that the view ignores touches
    // even where it has drawn something.
    root->addChild(shape);
    EXPECT_NE(stage->hitTest({10, 10}, true), view.get());
    EXPECT_EQ(view->hitTest({10, 10}, true), nullptr);
}

TEST_F(OverlayViewTest, ContextLossRestoresTheOverlaysTextures)
{
    root->addChild(solidPicture(20, 20, {255, 0, 0, 255}));
    // This first snapshot draws the picture before the loss, so the second one depends on its
    // texture being made again from the kept pixels.
    EXPECT_EQ(rgbAt(gl.renderer->snapshotStage(*stage), 5, 5), (std::array<int, 3>{0, 0, 255}));
    gl.renderer->simulateContextLoss();
    EXPECT_EQ(rgbAt(gl.renderer->snapshotStage(*stage), 5, 5), (std::array<int, 3>{0, 0, 255}));
}

} // namespace
} // namespace vesk::engine
