/*
 * Tests GameUtil's random helpers and its fade effect without real chance or real time. The random
 * source and the fade services are process-wide settings, so whoever installs them also clears
 * them, and the last test depends on that. Fades are driven by advancing a Juggler, either through
 * a FrameLoop with a fake cover or by hand with a real Quad on a Stage.
 */
#include "vesk/utils/GameUtil.hpp"
#include "vesk/utils/QuadFadeCover.hpp"

#include "engine/app/FrameLoop.hpp"
#include "engine/app/IllegalOperationError.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>

namespace vesk::utils {
namespace {

// An empty function removes the installed source, which may refer to locals of the test that has
// just ended.
class GameUtilTest : public ::testing::Test {
protected:
    void TearDown() override { GameUtil::setRandomSource({}); }
};

TEST_F(GameUtilTest, RandomFunctionsOverASeededSource)
{
    // Shared, since a std::function may be copied and copies must go on drawing from one
    // generator. The fixed seed makes a run repeatable.
    auto engine = std::make_shared<std::mt19937>(12345);
    GameUtil::setRandomSource([engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); });
    std::set<int> ids;
    std::set<int> small;
    for (int i = 0; i < 2000; ++i) {
        const int id = GameUtil::randomCharId(true);
        ids.insert(id);
        // Both bounds are inclusive, so a range of 1 to 1 leaves a single answer.
        EXPECT_EQ(GameUtil::randomIntRange(1, 1), 1);
        EXPECT_EQ(GameUtil::randomInt(0), 0);
        small.insert(GameUtil::randomInt(3));
    }
    // Passing true keeps 6 out; without it 6 can be drawn, as the next test shows.
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(small, (std::set<int>{0, 1, 2}));
}

TEST_F(GameUtilTest, EdgesOfTheUnitInterval)
{
    double value = 0.0;
    // Captures by reference, so assigning to value changes what the next draw returns.
    GameUtil::setRandomSource([&] { return value; });
    EXPECT_EQ(GameUtil::randomInt(10), 0);
    EXPECT_EQ(GameUtil::randomIntRange(3, 5), 3);
    EXPECT_EQ(GameUtil::randomCharId(), 1);
    // The largest double below 1, the highest draw possible. Scaled by 10 it is just under 10 and
    // must round down to 9; scaled by 2147483647 it must give 2147483646, which a float product
    // couldn't hold.
    value = std::nextafter(1.0, 0.0);
    EXPECT_EQ(GameUtil::randomInt(10), 9);
    EXPECT_EQ(GameUtil::randomInt(2147483647), 2147483646);
    EXPECT_EQ(GameUtil::randomIntRange(3, 5), 5);
    EXPECT_EQ(GameUtil::randomCharId(), 6);
}

// A cover that records what the stage would show.
class FakeCover : public IFadeCover {
public:
    [[nodiscard]] double alpha() const override { return alpha_; }
    void setAlpha(double alpha) override { alpha_ = alpha; }
    void removeFromStage() override { ++removals; }

    int removals = 0;

private:
    // Starts outside 0 to 1, so reading 0 right after the fade begins proves that the fade set it.
    double alpha_ = -1.0;
};

class FadeTest : public ::testing::Test {
protected:
    FadeTest()
    {
        // Quarter-second frames add up exactly.
        loop.setFrameRate(4);
        // The factory keeps each cover it hands out, so a test can inspect it after the fade has
        // let go of it.
        GameUtil::setFadeServices({[this] {
                                       covers.push_back(std::make_shared<FakeCover>());
                                       return covers.back();
                                   },
                                   &juggler});
    }
    // The services point into this fixture, so they are cleared before its members are destroyed.
    ~FadeTest() override { GameUtil::setFadeServices({}); }

    // Four frames a second, matching the frame rate set above: 0.5 seconds is 2 frames.
    void runSeconds(double seconds) { loop.runFrames(static_cast<std::uint64_t>(seconds * 4)); }

    engine::FrameLoop loop;
    engine::Juggler juggler;
    // Declared after loop and juggler because it uses both; it is therefore destroyed before them.
    engine::Subscription frames = loop.addFrameListener([this](double dt) { juggler.advanceTime(dt); });
    std::vector<std::shared_ptr<FakeCover>> covers;
};

TEST_F(FadeTest, FadesInCallsTheHandlerHoldsAndFadesOut)
{
    int calls = 0;
    // With both times 1 the cover rises until second 1, when the handler runs, holds until 2, and
    // falls until 3, when it is removed.
    GameUtil::fadeInOut([&] { ++calls; }, 1, 1);
    ASSERT_EQ(covers.size(), 1u);
    const auto& cover = *covers[0];
    EXPECT_EQ(cover.alpha(), 0.0);
    runSeconds(0.5);
    EXPECT_DOUBLE_EQ(cover.alpha(), 0.5);
    EXPECT_EQ(calls, 0);
    runSeconds(0.5);
    EXPECT_DOUBLE_EQ(cover.alpha(), 1.0);
    EXPECT_EQ(calls, 1);
    runSeconds(1.0);
    EXPECT_DOUBLE_EQ(cover.alpha(), 1.0);
    runSeconds(0.5);
    EXPECT_DOUBLE_EQ(cover.alpha(), 0.5);
    EXPECT_EQ(cover.removals, 0);
    runSeconds(0.5);
    EXPECT_DOUBLE_EQ(cover.alpha(), 0.0);
    EXPECT_EQ(cover.removals, 1);
    runSeconds(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cover.removals, 1);
}

TEST_F(FadeTest, AThrowingHandlerStillFadesBack)
{
    // Swallows the handler's error if it reaches the loop, so the frames keep running and the fade
    // can finish.
    loop.setUncaughtErrorHandler([](std::exception_ptr) {});
    GameUtil::fadeInOut([] { throw std::runtime_error("handler"); }, 0.5);
    runSeconds(2);
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0]->removals, 1);
    EXPECT_DOUBLE_EQ(covers[0]->alpha(), 0.0);
}

TEST(QuadFadeCoverTest, ABlackQuadOnTopThatLeavesTheStage)
{
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    stage->addChild(std::make_shared<engine::Quad>(640, 1136, 0xFFFFFF));
    engine::Juggler juggler;
    GameUtil::setFadeServices(QuadFadeCover::servicesFor(stage, juggler));
    int calls = 0;
    GameUtil::fadeInOut([&] { ++calls; }, 1, 1);
    ASSERT_EQ(stage->numChildren(), 2u);
    // The last child is drawn on top, so the cover must be there to hide the white quad.
    const auto cover = std::dynamic_pointer_cast<engine::Quad>(stage->children().back());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->alpha(), 0.0f);
    EXPECT_EQ(cover->width(), 640.0f);
    EXPECT_EQ(cover->height(), 1136.0f);
    juggler.advanceTime(0.5);
    juggler.advanceTime(0.5);
    EXPECT_EQ(cover->alpha(), 1.0f);
    EXPECT_EQ(calls, 1);
    // Two more seconds: one of holding and one of fading out.
    for (int i = 0; i < 4; ++i) {
        juggler.advanceTime(0.5);
    }
    EXPECT_EQ(stage->numChildren(), 1u);
    EXPECT_EQ(cover->parent(), nullptr);
    GameUtil::setFadeServices({});
}

// Needs the fade services to be unset, as they are after the tests above.
TEST(FadeWithoutStageTest, IsRefused)
{
    EXPECT_THROW(GameUtil::fadeInOut([] {}), engine::IllegalOperationError);
}

} // namespace
} // namespace vesk::utils
