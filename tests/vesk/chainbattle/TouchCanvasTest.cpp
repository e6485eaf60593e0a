/*
 * Feeds a touch trail by hand and checks which points it keeps and what it draws from them.
 * offer() reuses one finger, changing phase and position before handing it to the canvas, and
 * drag() builds a whole stroke from it. Points are recorded at the touch, while the quads appear
 * at the next frame, so tests that look at the batch run a frame first. The overlong flag has two
 * causes, a point off the board and too many brush lengths.
 */
#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/MeshBatch.hpp"
#include "engine/display/Touch.hpp"
#include "engine/physics/PhysicsSpace.hpp"

#include "BattleStage.hpp"

#include <algorithm>

namespace vesk::chainbattle {
namespace {

using engine::Point;
using engine::TouchPhase;
using vesk::testing::dumpTree;

class TouchCanvasTest : public testing::BattleStage {
protected:
    TouchCanvasTest() { stage->addChild(canvas); }

    void offer(TouchPhase phase, Point at)
    {
        finger.setPhase(phase);
        finger.moveTo(at);
        canvas->setTouch(finger);
    }
    // A drag as a finger makes it: the first point begins, the others move.
    void drag(const std::vector<Point>& points)
    {
        for (std::size_t i = 0; i < points.size(); ++i) {
            offer(i == 0 ? TouchPhase::Began : TouchPhase::Moved, points[i]);
        }
    }
    [[nodiscard]] engine::MeshBatch& batch() const
    {
        // The batch is the canvas's first child. The cast to a reference throws if that child is
        // something else.
        return dynamic_cast<engine::MeshBatch&>(*canvas->childAt(0));
    }

    std::shared_ptr<TouchCanvas> canvas = TouchCanvas::create(bundle());
    engine::Touch finger{1};
};

TEST_F(TouchCanvasTest, OnlyBeginningAndMovingTouchesOnTheBoardAreRecorded)
{
    offer(TouchPhase::Hover, {10, 10});
    // The board reaches from 0 to 640 across and 0 to 908 down, edges included, so both recorded
    // points lie on its border. The points of the other phases are on the board too and are left
    // out for their phase alone.
    offer(TouchPhase::Began, {640, 10});
    offer(TouchPhase::Stationary, {20, 20});
    offer(TouchPhase::Moved, {0, 908});
    offer(TouchPhase::Ended, {30, 30});
    EXPECT_EQ(canvas->points(), (std::vector<Point>{{640, 10}, {0, 908}}));
    EXPECT_FALSE(canvas->isOverlong());
    // Each point is just past one edge. It is not stored, but it marks the trail overlong, and
    // clear() resets that before the next one.
    for (const Point off : {Point{641, 10}, Point{10, -1}, Point{-0.5f, 10}, Point{10, 908.5f}}) {
        canvas->clear();
        offer(TouchPhase::Moved, off);
        EXPECT_TRUE(canvas->isOverlong()) << off.x << "," << off.y;
        EXPECT_TRUE(canvas->points().empty()) << off.x << "," << off.y;
    }
}

TEST_F(TouchCanvasTest, ARunInOneExactDirectionKeepsOnlyItsEnds)
{
    drag({{0, 0}, {10, 10}, {20, 20}});
    EXPECT_EQ(canvas->points(), (std::vector<Point>{{0, 0}, {20, 20}}));
    // 25,20 turns away from the diagonal, so 20,20 stays as the corner. 30,20 continues in the
    // same direction and replaces 25,20 as the end.
    drag({{25, 20}, {30, 20}});
    EXPECT_EQ(canvas->points(), (std::vector<Point>{{0, 0}, {20, 20}, {30, 20}}))
        << "the turn keeps the corner, the new run its ends";
}

TEST_F(TouchCanvasTest, AStraightDragDrawsNothingAndATurnDrawsOnlyWhatFollowsIt)
{
    EXPECT_EQ(canvas->brushLength(), 8);
    // The three points collapse to two ends with no corner, so there is nothing to draw yet.
    drag({{100, 100}, {100, 200}, {100, 300}});
    frames(1);
    EXPECT_EQ(batch().numQuads(), 0u);
    offer(TouchPhase::Moved, {300, 300});
    EXPECT_EQ(batch().numQuads(), 0u) << "drawn at the frame, not at the touch";
    frames(1);
    EXPECT_EQ(batch().numQuads(), 25u) << "200 units in brushes of 8";
    EXPECT_EQ(dumpTree(*canvas), "- at 0,0 size 200x4\n"
                                 "  - at 0,0 size 200x4\n")
        << "from the turn's corner to the finger, 4 units high around y 300";
    EXPECT_EQ(batch().bounds().y, 298);

    // Empties the quads behind the canvas's back; had the canvas redrawn in the next frames, they
    // would have come back.
    batch().clear();
    frames(3);
    EXPECT_EQ(batch().numQuads(), 0u) << "no redraw without new points";
}

TEST_F(TouchCanvasTest, MoreThanAHundredBrushLengthsMakeTheTrailOverlongAtTheNextRedraw)
{
    for (const int segments : {100, 101}) {
        canvas->clear();
        // The stretch before the corner at 20,4 is not drawn; the one after it is 8 times the
        // segment count. For 101 it ends at y 812, still within 908, so the flag can come from the
        // length alone.
        drag({{0, 0}, {20, 4}, {20, 4 + 8.0f * static_cast<float>(segments)}});
        EXPECT_FALSE(canvas->isOverlong());
        frames(1);
        EXPECT_EQ(batch().numQuads(), static_cast<std::size_t>(segments));
        // 100 brush lengths are still allowed and 101 are too many, though all 101 are drawn.
        EXPECT_EQ(canvas->isOverlong(), segments > 100) << segments;
    }
    frames(1);
    EXPECT_TRUE(canvas->isOverlong()) << "only a clear resets the flag";
    canvas->clear();
    EXPECT_FALSE(canvas->isOverlong());
    EXPECT_EQ(batch().numQuads(), 0u);
    frames(1);
    EXPECT_EQ(batch().numQuads(), 0u);
}

TEST_F(TouchCanvasTest, ATrailDisposedWithPointsPendingLeavesNothingThatFires)
{
    drag({{0, 0}, {50, 50}, {50, 300}});
    // No frame has run since the drag, so a redraw is still due. Disposal must drop the points and
    // that redraw; the batch stays a child and can still be inspected.
    canvas->dispose();
    frames(60);
    EXPECT_TRUE(canvas->points().empty());
    EXPECT_TRUE(batch().disposed());
    EXPECT_EQ(batch().numQuads(), 0u);
}

// A bundle without the trail's brush and the red sphere's clip.
std::string withoutBrushAndRedSphere()
{
    auto description = nlohmann::json::parse(vesk::testing::battlebundle::description());
    auto& group = description["timelines"]["chain_battle"];
    // Clips are an object and are erased by key, while regions are an array and need an iterator.
    // The region has to be in the list, as erase needs a real element.
    group["clips"].erase("RedSphere");
    auto& regions = group["regions"];
    regions.erase(std::find(regions.begin(), regions.end(), "ChainElementTex"));
    return description.dump();
}

TEST_F(TouchCanvasTest, AMissingBrushOrClipGivesTheRuntimesError)
{
    const vesk::testing::ChainBattleBundle lacking(*gl.renderer, withoutBrushAndRedSphere());
    try {
        // The brush is looked up on creation, so the error comes before there is a canvas.
        static_cast<void>(TouchCanvas::create(lacking.bundle()));
        FAIL();
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Unknown region: chain_battle/ChainElementTex");
    }
    engine::PhysicsSpace space;
    // Construction succeeds without the clip, which is first looked up when an animation starts.
    const auto red = std::make_shared<NormalSphere>(lacking.bundle(), ColorSphereType::Red, space);
    try {
        red->inEffect();
        FAIL();
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Unknown clip: chain_battle/RedSphere");
    }
    // The failed animation must leave the sphere intact: a colour whose clip exists plays at once.
    red->setType(ColorSphereType::Blue);
    EXPECT_EQ(red->clip()->linkage(), "BlueSphere") << "the sphere is still usable";
}

} // namespace
} // namespace vesk::chainbattle
