/*
 * Starts one animation and checks how its parts come out: matrix, pivot, alpha, visibility, child
 * order, filters, vertices, texture region, touches and the player nested in an instance part.
 * Where single frames matter, dropping frames is switched off. Where the same frame must be drawn
 * again after a change made from outside, the player is paused and redrawCurrentFrame is called,
 * so the clock plays no part in the result.
 */
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/DistortionImage.hpp"
#include "vesk/sspjplayer/player/InstanceAnimePlayer.hpp"
#include "PlayerHarness.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/Image.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::sspjplayer::test {
namespace {

class PartAnimePlayerTest : public PlayerHarness {
protected:
    // The config goes in before start, which reads it while building the parts. The table is
    // shared and not copied here, so a test keeps access to the one it passed in.
    std::shared_ptr<AnimePlayer> started(std::shared_ptr<PartConfigTable> parts = nullptr)
    {
        auto player = makePlayer(true);
        player->setConfig({std::move(parts)});
        player->start("player", "main");
        return player;
    }

    // The stage rectangle covered by a part's object.
    static engine::Rectangle stageBounds(const PartAnimePlayer& part)
    {
        return part.object()->boundsIn(nullptr);
    }
};

TEST_F(PartAnimePlayerTest, TransformTurnsCounterClockwiseAndScalesAlongTheParentsAxes)
{
    auto player = started();
    const auto rot = player->getPartByName("rot");
    // A 10 x 10 cell turned 90 degrees, then scaled 2 along the parent's x axis, is 20 wide and
    // 10 high; POSY -40 puts it 40 below the origin.
    const engine::Rectangle b = stageBounds(*rot);
    EXPECT_NEAR(b.width, 20, 1e-3);
    EXPECT_NEAR(b.height, 10, 1e-3);
    const engine::Matrix& m = rot->transformationMatrix();
    // Counter-clockwise on screen: the part's x axis points up.
    EXPECT_NEAR(m.a, 0, 1e-5);
    // The point (1, 0) maps to (a, b) = (0, -1), and y grows downwards on screen, so this is up.
    EXPECT_NEAR(m.b, -1, 1e-5);
    // The scale lands on c because it is applied after the turn. Scaling the part's own x axis
    // first would give b = -2 and c = 1.
    EXPECT_NEAR(m.c, 2, 1e-5);
    EXPECT_NEAR(m.tx, 40, 1e-5);
    EXPECT_NEAR(m.ty, 40, 1e-5);
}

// PVTX counts only when the part takes a cell. On frame 1 it has already gone back to 0, but the
// cell is the same and the pivot stays at 10; the new cell on frame 2 gives 10 x (0.5 + 0) = 5.
TEST_F(PartAnimePlayerTest, PivotFollowsPvtxOnlyOnACellChange)
{
    auto player = started();
    player->setDropFrameEnabled(false);
    const auto pivot = player->getPartByName("pivot");
    EXPECT_FLOAT_EQ(pivot->object()->pivotX(), 10); // 10 x (0.5 + 0 + 0.5)
    frames(1);
    EXPECT_FLOAT_EQ(pivot->object()->pivotX(), 10); // PVTX 0, same cell
    frames(1);
    EXPECT_FLOAT_EQ(pivot->object()->pivotX(), 5); // new cell, PVTX 0
}

TEST_F(PartAnimePlayerTest, AlphaAndHideInheritance)
{
    auto parts = std::make_shared<PartConfigTable>();
    auto player = started(parts);
    // Both parts have an alpha of 0.5 of their own. "fadeChild" multiplies in the 0.5 of "fade"
    // and "fadeOwn" does not.
    EXPECT_NEAR(player->getPartByName("fadeChild")->alpha(), 0.25, 1e-6);
    EXPECT_NEAR(player->getPartByName("fadeOwn")->alpha(), 0.5, 1e-6);
    EXPECT_FALSE(player->getPartByName("nohide")->visible());
    EXPECT_FALSE(player->getPartByName("hideChild")->visible());
    EXPECT_TRUE(player->getPartByName("hideOwn")->visible());

    (*parts)["fade"] = std::make_shared<PartConfig>();
    (*parts)["fade"]->visible = false;
    // The part is already built, so this hides it where a config given at start would leave it
    // out. The next draw applies it, and it reaches "fadeOwn" too, which does not take its
    // parent's alpha.
    player->getPartByName("fade")->setConfig((*parts)["fade"]);
    player->pause();
    player->redrawCurrentFrame();
    EXPECT_FALSE(player->getPartByName("fadeChild")->visible());
    EXPECT_FALSE(player->getPartByName("fadeOwn")->visible());
}

TEST_F(PartAnimePlayerTest, PriorityChangeReordersAtTheEndOfThatFrame)
{
    auto player = started();
    player->setDropFrameEnabled(false);
    const auto a = player->getPartByName("prioA");
    const auto b = player->getPartByName("prioB");
    // childIndex gives an optional that is read unchecked, so the part must be a child of the
    // player.
    const auto index = [&](const PartAnimePlayerBase& p) { return *player->childIndex(p); };
    EXPECT_LT(index(*a), index(*b));
    // Parts of equal priority keep list order.
    EXPECT_LT(index(*player->getPartByName("rot")), index(*player->getPartByName("pivot")));
    // The order must hold through frame 2 and change on frame 3, in the very tick that draws the
    // new priority.
    frames(2);
    EXPECT_LT(index(*a), index(*b));
    frames(1);
    EXPECT_GT(index(*a), index(*b));
    // A flag still set would mean that the sorting had been left for a later tick.
    EXPECT_FALSE(player->partOrderDirtyFlag());
}

TEST_F(PartAnimePlayerTest, ColourBlendCornersAndBlendModes)
{
    auto player = started();
    const auto add = player->getPartByName("add");
    const auto filter = std::dynamic_pointer_cast<engine::ColorMatrixFilter>(add->object()->filter());
    ASSERT_TRUE(filter);
    // The matrix has rows of five, the last entry in each being an amount to add: index 4 adds
    // full red, and index 18 is the factor for alpha, which stays at 1.
    EXPECT_FLOAT_EQ(filter->matrix()[4], 255);
    EXPECT_FLOAT_EQ(filter->matrix()[18], 1);
    EXPECT_EQ(add->blendMode(), engine::BlendMode::Add);
    EXPECT_EQ(player->getPartByName("mul")->blendMode(), engine::BlendMode::Multiply);
    EXPECT_TRUE(player->getPartByName("mul")->object()->filter());

    const auto vert = player->getPartByName("vert");
    auto* image = dynamic_cast<DistortionImage*>(vert->object().get());
    ASSERT_NE(image, nullptr);
    const engine::Point lt = image->vertexPosition(0);
    const engine::Point base = (*image->originalVertexData())[0];
    // The offset is measured from the undistorted corner, so the size and pivot of the cell do not
    // enter into it.
    EXPECT_FLOAT_EQ(lt.x - base.x, 10);
    EXPECT_FLOAT_EQ(lt.y - base.y, -10);

    const auto uv = player->getPartByName("uv");
    const auto* uvImage = dynamic_cast<engine::Image*>(uv->object().get());
    ASSERT_NE(uvImage, nullptr);
    EXPECT_FLOAT_EQ(uvImage->texture()->region().x, 16); // 0.25 of the 64-wide image
    // The shift moves the region without resizing it; the cell is still 10 wide.
    EXPECT_FLOAT_EQ(uvImage->texture()->region().width, 10);
}

TEST_F(PartAnimePlayerTest, ColourBlendComesBackAfterTheFilterWasChangedOrTaken)
{
    auto player = started();
    player->pause();
    const auto add = player->getPartByName("add");
    const auto filter = std::dynamic_pointer_cast<engine::ColorMatrixFilter>(add->object()->filter());
    ASSERT_TRUE(filter);
    // A copy of the values, since the reset below changes the matrix inside the filter.
    const engine::ColorMatrixFilter::Values made = filter->matrix();
    filter->reset();
    // The frame and its attributes have not changed, so the part must not skip the colour step for
    // that reason; it has to notice that the filter no longer matches.
    player->redrawCurrentFrame();
    EXPECT_EQ(add->object()->filter(), filter);
    EXPECT_EQ(filter->matrix(), made);
    // Now the filter itself is gone. Only the matrix is compared afterwards, so the part may use
    // another filter object.
    add->object()->setFilter(nullptr);
    player->redrawCurrentFrame();
    const auto again = std::dynamic_pointer_cast<engine::ColorMatrixFilter>(add->object()->filter());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->matrix(), made);
}

TEST_F(PartAnimePlayerTest, InstancePartLoopsItsRangeThenHolds)
{
    auto player = started();
    player->setDropFrameEnabled(false);
    auto inst = std::dynamic_pointer_cast<InstanceAnimePlayer>(player->childByName("inst"));
    ASSERT_TRUE(inst);
    AnimePlayer& nested = *inst->animePlayer();
    int ends = 0;
    const auto handle = nested.addEventListener(AnimePlayer::END, [&](engine::Event&) { ++ends; });
    std::vector<int> seen;
    player->pause(); // the nested clock runs on its own
    for (int i = 0; i < 13; ++i) {
        frames(1);
        seen.push_back(nested.currentFrame());
    }
    // The range is 0 to 3 with a loop count of 2: three passes, the first one missing its 0
    // because that was drawn before the first tick. Then the nested player runs on to 4 and 5.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5}));
    EXPECT_GE(ends, 1);

    // An outer rewind restarts the nested range.
    player->rewind();
    // The outer rewind also renews the loop count, so the range gets all its passes again although
    // they had been used up.
    EXPECT_EQ(nested.currentFrame(), 0);
    EXPECT_EQ(nested.loopNum(), 2);

    const std::size_t scheduled = juggler_.size();
    inst->dispose();
    // Exactly one entry leaves the juggler, that of the nested player; the outer one stays
    // scheduled.
    EXPECT_EQ(juggler_.size(), scheduled - 1);
    // Disposing twice has to be harmless.
    inst->dispose();
}

TEST_F(PartAnimePlayerTest, TouchesNameInstancePartsOnly)
{
    auto player = started();
    std::vector<std::string> seen;
    // The event data must hold a std::string, as any_cast throws on another type.
    const auto a = player->addEventListener(AnimePlayer::PART_TOUCH, [&](engine::Event& e) {
        seen.push_back(std::any_cast<std::string>(e.data()));
    });
    const auto b =
        player->addEventListener(AnimePlayer::PLAYER_TOUCH, [&](engine::Event&) { seen.push_back("-"); });
    tap({40, 100}); // the instance part
    tap({125, 45}); // an image
    // One entry for each tap: a touch on an instance part sends its name and no PLAYER_TOUCH, and
    // a touch on an ordinary image sends only PLAYER_TOUCH.
    EXPECT_EQ(seen, (std::vector<std::string>{"inst", "-"}));
    player->setTouchable(false);
    tap({40, 100});
    EXPECT_EQ(seen.size(), 2U);
}

TEST_F(PartAnimePlayerTest, UnknownObjectTypeFails)
{
    auto parts = std::make_shared<PartConfigTable>();
    (*parts)["rot"] = std::make_shared<PartConfig>();
    (*parts)["rot"]->objectType = "slider";
    // The type is looked up while start builds the parts, so the error comes out of started and
    // not at the first draw.
    EXPECT_EQ(messageOf<engine::Error>([&] { started(parts); }), "Unknown part objectType: slider");
}

} // namespace
} // namespace vesk::sspjplayer::test
