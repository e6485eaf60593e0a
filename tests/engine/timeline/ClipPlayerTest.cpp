/*
 * Steps a ClipPlayer through a small hand-made clip and checks its playhead, its sequences and the
 * callbacks run when a sequence ends. Time enters through advanceTime in seconds, and at 10 fps a
 * step of 0.1 moves one frame. A sequence reaction runs inside advanceTime, so it may start
 * another sequence or even destroy the player, and both cases are covered here.
 */
#include "engine/timeline/ClipPlayer.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vesk::engine {
namespace {

// Eight frames at 10 fps: labels "number0".."number3" on frames 1, 3, 5, 7.
ClipDef eightFrames()
{
    ClipDef def;
    def.linkage = "Digits";
    def.frameCount = 8;
    for (int i = 0; i < 4; ++i) {
        def.labels["number" + std::to_string(i)] = 1 + 2 * i;
    }
    // The values are first frame, last frame and whether it loops. Both ends are included, so "in"
    // shows frames 1, 2 and 3.
    def.sequences["in"] = {1, 3, false};
    def.sequences["loop"] = {4, 6, true};
    def.sequences["out"] = {7, 8, false};
    return def;
}

class ClipPlayerTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so def has to stand before player, whose
    // initializer uses it.
    ClipDef def = eightFrames();
    ClipPlayer player{def, 10};

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            player.advanceTime(0.1);
        }
    }
};

TEST_F(ClipPlayerTest, PlaysTheWholeClipInALoopAtTheFrameRate)
{
    EXPECT_EQ(player.currentFrame(), 1);
    // Half a frame of time is kept rather than dropped: the second 0.05 completes the frame, and
    // that call returns true.
    player.advanceTime(0.05);
    EXPECT_EQ(player.currentFrame(), 1);
    EXPECT_TRUE(player.advanceTime(0.05));
    EXPECT_EQ(player.currentFrame(), 2);
    // Seven more steps from frame 2 reach frame 8 after six and wrap to frame 1 on the seventh.
    frames(7);
    EXPECT_EQ(player.currentFrame(), 1);
}

TEST_F(ClipPlayerTest, GoesToLabelsAndFramesAndStops)
{
    player.gotoAndStop("number2");
    EXPECT_EQ(player.currentFrame(), 5);
    EXPECT_FALSE(player.isPlaying());
    frames(3);
    EXPECT_EQ(player.currentFrame(), 5);
    // A frame number past the end is clamped to the last frame, here 8, while an unknown label or
    // sequence name throws.
    player.gotoAndStop(13);
    EXPECT_EQ(player.currentFrame(), 8);
    player.gotoAndPlay("number1");
    frames(1);
    EXPECT_EQ(player.currentFrame(), 4);
    EXPECT_THROW(player.gotoAndStop("number9"), Error);
    EXPECT_THROW(player.playSequence("total"), Error);
}

TEST_F(ClipPlayerTest, AOneShotSequenceStopsOnItsLastFrameAndReactsOnce)
{
    int ends = 0;
    std::vector<std::string> events;
    player.setSequenceEndListener([&](const std::string& name) { events.push_back(name); });
    player.playSequence("in", std::nullopt, [&] { ++ends; });
    EXPECT_EQ(player.currentFrame(), 1);
    frames(2);
    EXPECT_EQ(player.currentFrame(), 3);
    EXPECT_EQ(ends, 0); // the last frame shows for a whole frame first
    frames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player.currentFrame(), 3);
    EXPECT_FALSE(player.isPlaying());
    // Further time after the end must not run the reaction again.
    frames(5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(events, std::vector<std::string>{"in"});
}

TEST_F(ClipPlayerTest, ALoopStartsOverAndReactsAtEveryEnd)
{
    int ends = 0;
    player.playSequence("loop", std::nullopt, [&] { ++ends; });
    // Frames 4, 5 and 6 each take one step, so the third step both ends the run and returns to
    // frame 4.
    frames(3);
    EXPECT_EQ(player.currentFrame(), 4);
    EXPECT_EQ(ends, 1);
    frames(3);
    EXPECT_EQ(ends, 2);
    // Looping can be asked for at play time too.
    player.playSequence("in", true);
    // The explicit true overrides the sequence's own loop flag of false. The four steps visit 2,
    // 3, 1 and 2.
    frames(4);
    EXPECT_EQ(player.currentFrame(), 2);
}

TEST_F(ClipPlayerTest, ANewStartReplacesTheReaction)
{
    int first = 0;
    int second = 0;
    player.playSequence("in", std::nullopt, [&] { ++first; });
    frames(1);
    player.playSequence("out", std::nullopt, [&] { ++second; });
    // "out" covers frames 7 and 8 and so ends after two steps. The remaining three would expose a
    // reaction left over from "in".
    frames(5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // A goto drops the reaction as well.
    player.playSequence("in", std::nullopt, [&] { ++first; });
    player.gotoAndPlay(1);
    frames(10);
    EXPECT_EQ(first, 0);
}

TEST_F(ClipPlayerTest, AReactionChainsTheNextSequence)
{
    // The player must accept a new sequence from within its own end handling, without overwriting
    // it once the reaction returns.
    player.playSequence("in", std::nullopt, [&] { player.playSequence("loop"); });
    frames(3);
    EXPECT_EQ(player.currentSequence(), "loop");
    EXPECT_EQ(player.currentFrame(), 4);
    frames(1);
    EXPECT_EQ(player.currentFrame(), 5);
}

TEST(ClipPlayerLifetimeTest, AReactionMayDestroyThePlayer)
{
    const ClipDef def = eightFrames();
    auto player = std::make_unique<ClipPlayer>(def, 10);
    // The reaction deletes the player while its advanceTime is still running, so advanceTime must
    // not touch members afterwards. The loop condition below checks the pointer before each
    // further call.
    player->playSequence("in", std::nullopt, [&] { player.reset(); });
    for (int i = 0; i < 4 && player; ++i) {
        player->advanceTime(0.1);
    }
    EXPECT_EQ(player, nullptr);
    auto looping = std::make_unique<ClipPlayer>(def, 10);
    looping->playSequence("loop", std::nullopt, [&] { looping.reset(); });
    // One second is ten frames and the loop is three frames long, so ends fall due after 3, 6 and
    // 9 frames.
    looping->advanceTime(1.0); // several ends due in one step: the first one destroys it
    EXPECT_EQ(looping, nullptr);
}

} // namespace
} // namespace vesk::engine
