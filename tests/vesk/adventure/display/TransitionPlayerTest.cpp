/*
 * Tests the scene transitions: colour fades that lay a full-size quad on a layer, and shakes that
 * move the owner's screen. Each test starts a player through a helper that counts its COMPLETE
 * events, then steps the owner's clock by exact amounts and compares the alpha or the x position
 * with the expected curve. Completion comes from the clock and not from play itself, even for
 * lengths that leave nothing to run. Covers stay on the layer when a fade ends, so tests that loop
 * over cases clear it themselves.
 */
#include "vesk/adventure/display/TransitionPlayer.hpp"

#include "engine/display/Quad.hpp"

#include "vesk/adventure/display/ActorFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk::adventure::display {
namespace {

class TransitionPlayerTest : public ::testing::Test {
protected:
    // Listens before calling play, so that no completion can be missed, and keeps the handle for
    // the whole test.
    std::shared_ptr<TransitionPlayer> start(const std::string& type, double length)
    {
        auto player =
            std::make_shared<TransitionPlayer>(owner, scenario::TransitionNode{type, length}, owner.layer);
        handles.push_back(
            player->addEventListener(TransitionPlayer::COMPLETE, [this](engine::Event&) { ++completed; }));
        player->play();
        return player;
    }
    // Gives null when the child at that index is not a quad.
    [[nodiscard]] std::shared_ptr<engine::Quad> cover(std::size_t index = 0) const
    {
        return std::dynamic_pointer_cast<engine::Quad>(owner.layer->childAt(index));
    }
    // The expected curve: fast at first, then slowing. Half of the time gives 1 + (-0.5)^3 =
    // 0.875.
    static double easeOut(double t) { return 1 + std::pow(t - 1, 3); }

    testsupport::FixtureOwner owner;
    std::vector<engine::ListenerHandle> handles;
    int completed = 0;
};

TEST_F(TransitionPlayerTest, FadesFollowTheCubicEaseOutAndKeepTheirEndState)
{
    struct Case {
        const char* type;
        std::uint32_t color;
        double from;
        double to;
    };
    // The last two cases repeat the first two in other letter case, so type names must match
    // without regard to it.
    for (const Case c : {Case{"black-out", 0x000000, 0, 1}, Case{"white-in", 0xFFFFFF, 1, 0},
                         Case{"Black-Out", 0x000000, 0, 1}, Case{"WHITE-IN", 0xFFFFFF, 1, 0}}) {
        SCOPED_TRACE(c.type);
        // The cover of the case before is still there, and the count of one below depends on an
        // empty layer.
        owner.layer->removeChildren(true);
        completed = 0;
        const auto player = start(c.type, 1.0);
        ASSERT_EQ(owner.layer->numChildren(), 1U);
        const auto quad = cover();
        ASSERT_TRUE(quad);
        EXPECT_EQ(quad->width(), 640);
        EXPECT_EQ(quad->height(), 1136);
        EXPECT_EQ(quad->vertexColor(0), c.color);
        EXPECT_FALSE(quad->touchable());
        EXPECT_FLOAT_EQ(quad->alpha(), static_cast<float>(c.from));
        owner.step(0.5);
        // At half time the black-out stands at 0.875 and the white-in at 1 - 0.875 = 0.125.
        EXPECT_NEAR(quad->alpha(), c.from + (c.to - c.from) * easeOut(0.5), 1e-4);
        EXPECT_EQ(completed, 0);
        owner.step(0.5);
        EXPECT_FLOAT_EQ(quad->alpha(), static_cast<float>(c.to));
        EXPECT_EQ(completed, 1);
        owner.step(1.0);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(owner.layer->numChildren(), 1U);
    }
}

TEST_F(TransitionPlayerTest, OutAndInIsOpaqueHalfWayAndClearAtTheEnd)
{
    const auto player = start("white-out-in", 1.0);
    const auto quad = cover();
    EXPECT_FLOAT_EQ(quad->alpha(), 0);
    owner.step(0.25);
    EXPECT_NEAR(quad->alpha(), easeOut(0.5), 1e-4);
    owner.step(0.25);
    EXPECT_NEAR(quad->alpha(), 1, 1e-4);
    owner.step(0.25);
    // The way back runs the same curve in reverse, so three quarters of the time gives 0.875 again
    // and not 0.125.
    EXPECT_NEAR(quad->alpha(), easeOut(0.5), 1e-4);
    EXPECT_EQ(completed, 0);
    owner.step(0.25);
    EXPECT_NEAR(quad->alpha(), 0, 1e-4);
    EXPECT_EQ(completed, 1);
}

TEST_F(TransitionPlayerTest, ShakesRunBackAndForthAndEndAtTheOrigin)
{
    struct Case {
        double length;
        int runs;
        double endX; // where the last run ends, before the screen is put back
    };
    for (const Case c : {Case{0.5, 4, 0}, Case{0.4, 3, 30}}) {
        SCOPED_TRACE(c.length);
        completed = 0;
        EXPECT_EQ(TransitionPlayer::shakeRuns(c.length), c.runs);
        const auto player = start("shake", c.length);
        // A value the screen does not take here, so a handler that was not called would show.
        float lastX = -1;
        handles.push_back(player->addEventListener(TransitionPlayer::COMPLETE,
                                                   [&](engine::Event&) { lastX = owner.screen->x(); }));
        EXPECT_TRUE(owner.layer->numChildren() == 0);
        owner.step(0.06);
        EXPECT_NEAR(owner.screen->x(), 15, 1e-3);
        owner.step(0.06);
        EXPECT_NEAR(owner.screen->x(), 30, 1e-3);
        owner.step(0.12);
        EXPECT_NEAR(owner.screen->x(), 0, 1e-3);
        // Two runs are done by now. This leaves exactly the last one for the step after the loop:
        // one pass for four runs, none for three.
        for (int run = 3; run < c.runs; ++run) {
            owner.step(0.12);
        }
        EXPECT_EQ(completed, 0);
        owner.step(0.12);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(lastX, 0) << "put back before complete";
        EXPECT_EQ(owner.screen->x(), 0);
        EXPECT_EQ(owner.screen->y(), 0);
        owner.step(1);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TransitionPlayerTest, WhatCannotRunTakesNoTimeAndCompletesAtTheNextFrame)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* type;
        double length;
        float endAlpha; // -1: a shake, no cover
    };
    // A shake of 0.1 seconds is shorter than one run and so counts with the zero, negative and NaN
    // lengths. Fades with such lengths jump to their end state.
    for (const Case c :
         {Case{"shake", 0.1, -1}, Case{"shake", -1, -1}, Case{"shake", nan, -1}, Case{"shake", 0, -1},
          Case{"black-out", 0, 1}, Case{"white-in", nan, 0}, Case{"black-out-in", -2, 0}}) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.length));
        owner.layer->removeChildren(true);
        owner.screen->setX(0);
        completed = 0;
        const auto player = start(c.type, c.length);
        // Nothing has completed yet, so an owner can still act between play and the next frame.
        EXPECT_EQ(completed, 0);
        owner.frames(1);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(owner.screen->x(), 0);
        if (c.endAlpha >= 0) {
            EXPECT_FLOAT_EQ(cover()->alpha(), c.endAlpha);
        } else {
            EXPECT_EQ(owner.layer->numChildren(), 0U);
        }
        owner.frames(30);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(owner.screen->x(), 0);
    }
    // The quotient is far beyond the range of int, where a plain conversion would be undefined, so
    // the result has to be limited.
    EXPECT_EQ(TransitionPlayer::shakeRuns(1e300), std::numeric_limits<int>::max());
}

TEST_F(TransitionPlayerTest, TwoAtOnceEachGetACoverAndCompleteOnce)
{
    const auto first = start("black-out", 0.5);
    const auto second = start("white-in", 1.0);
    ASSERT_EQ(owner.layer->numChildren(), 2U);
    EXPECT_EQ(cover(1)->vertexColor(0), 0xFFFFFFU) << "the later one on top";
    owner.step(0.5);
    // The first has ended while the second is only half way, so the two do not share their timing.
    EXPECT_EQ(completed, 1);
    owner.step(0.5);
    EXPECT_EQ(completed, 2);
    owner.step(1);
    EXPECT_EQ(completed, 2);
}

TEST_F(TransitionPlayerTest, ClearingTheLayerDoesNotStopItButDisposingDoes)
{
    const auto cleared = start("black-out", 0.5);
    owner.step(0.25);
    // The cover is gone from here on, yet the player keeps its own time and still completes.
    owner.layer->removeChildren(true);
    owner.step(0.25);
    EXPECT_EQ(completed, 1);

    const auto disposed = start("shake", 0.5);
    owner.step(0.1);
    disposed->dispose();
    // Disposing twice has to be harmless, and the full second after it must bring no completion.
    disposed->dispose();
    owner.step(1);
    EXPECT_EQ(completed, 1);

    // An owner that drops the player inside its "complete" handler.
    auto dropped =
        std::make_shared<TransitionPlayer>(owner, scenario::TransitionNode{"white-out", 0.2}, owner.layer);
    // Does not use the helper, because the handler needs the variable itself. The reset drops the
    // test's own reference while the event is still being dispatched.
    handles.push_back(dropped->addEventListener(TransitionPlayer::COMPLETE, [&](engine::Event&) {
        ++completed;
        dropped.reset();
    }));
    dropped->play();
    owner.step(0.2);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(dropped);
    // One more step, to show that nothing still scheduled reaches for the dropped player.
    owner.step(0.2);
}

TEST_F(TransitionPlayerTest, AnUnknownTypeFailsWithItsText)
{
    TransitionPlayer player(owner, scenario::TransitionNode{"Fade", 1}, owner.layer);
    try {
        player.play();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The text repeats the type as it was written, capital letter included.
        EXPECT_STREQ(e.what(), "transitionタグのtype属性に不明な値が設定されています: Fade");
    }
    EXPECT_EQ(owner.layer->numChildren(), 0U);
}

} // namespace
} // namespace vesk::adventure::display
