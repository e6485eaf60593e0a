/*
 * Drives tweens through a juggler and checks the animated values, the callbacks and when a tween
 * leaves the scheduler. In the fixture tests each loop frame advances the juggler by 1/60 second,
 * so 30 frames are half a second; the repeat test steps a juggler of its own. Tweens write to a
 * local by reference, to an object through its getter and setter, or through a pair of lambdas.
 */
#include "engine/display/Tween.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/SchedulerFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
namespace {

using TweenTest = SchedulerFixture;

TEST_F(TweenTest, LinearTweenReachesEndAndLeavesTheScheduler)
{
    double x = 10.0;
    int completions = 0;
    // The test keeps no pointer to this tween, so the scheduler must hold it until it ends.
    // Halfway the value is 10 + 100 * 0.5 = 60; the five extra frames show that completion is not
    // reported twice.
    juggler_.tween(1.0)->animate(x, 110.0).onComplete([&] { ++completions; });
    loop_.runFrames(30);
    EXPECT_NEAR(x, 60.0, 1e-9);
    loop_.runFrames(30);
    EXPECT_NEAR(x, 110.0, 1e-9);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(juggler_.size(), 0u);
    loop_.runFrames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItEnds)
{
    float alpha = 0.0F;
    int starts = 0;
    auto tween = juggler_.tween(0.5, Transitions::EASE_OUT);
    tween->animate(alpha, 1.0).setDelay(1.0).onStart([&] { ++starts; });
    loop_.runFrames(30);
    EXPECT_EQ(alpha, 0.0F);
    alpha = 0.5F; // changed during the delay: the tween starts from here
    // 75 frames are 1.25 seconds: the delay of 1 second and half of the 0.5 second tween. easeOut
    // at 0.5 is 0.875, so alpha is 0.5 + 0.5 * 0.875 = 0.9375.
    loop_.runFrames(45);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(alpha, 0.5 + 0.5 * Transitions::get("easeOut")(0.5), 1e-5);
    loop_.runFrames(15);
    EXPECT_FLOAT_EQ(alpha, 1.0F);
}

TEST_F(TweenTest, ZeroLengthTweenEndsAtTheNextFrame)
{
    double v = 0.0;
    bool done = false;
    juggler_.tween(0.0)->animate(v, 5.0).onComplete([&] { done = true; });
    // Even with no length, nothing completes while the tween is being set up; the callback waits
    // for a frame.
    EXPECT_FALSE(done);
    loop_.step();
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(v, 5.0);
}

// repeatCount is the total number of runs, so a finite tween reports one repeat fewer; 0 means
// endless. With reverse set, an even number of runs ends at the start value 32 and an odd number
// at 128.
struct RepeatCase {
    int repeatCount;
    bool reverse;
    int expectedRepeats;
    double endValue;
};

class TweenRepeatTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(TweenRepeatTest, RepeatsWithEverySecondRunReversed)
{
    const auto& c = GetParam();
    Juggler juggler;
    double red = 32.0;
    int repeats = 0;
    bool complete = false;
    juggler.tween(0.5)
        ->animate(red, 128.0)
        .setRepeatCount(c.repeatCount)
        .setReverse(c.reverse)
        .onRepeat([&] { ++repeats; })
        .onComplete([&] { complete = true; });
    // Steps of 1/16 second add up without rounding, so every eighth step lands exactly on the end
    // of a run.
    for (int i = 0; i < 48; ++i) {
        juggler.advanceTime(0.0625); // 3 seconds: six runs' worth
    }
    EXPECT_EQ(repeats, c.expectedRepeats);
    EXPECT_EQ(complete, c.repeatCount != 0);
    EXPECT_NEAR(red, c.endValue, 1e-6);
    EXPECT_EQ(juggler.size(), c.repeatCount == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TweenRepeatTest,
    ::testing::Values(RepeatCase{1, true, 0, 128.0}, RepeatCase{2, true, 1, 32.0},
                      RepeatCase{3, true, 2, 128.0}, RepeatCase{3, false, 2, 128.0},
                      // Endless, reversed: after exactly six runs it is back at the start.
                      RepeatCase{0, true, 6, 32.0}));

TEST_F(TweenTest, ReversedRunGoesBackAlongTheCurve)
{
    double v = 0.0;
    juggler_.tween(1.0, Transitions::EASE_IN)->animate(v, 1.0).setRepeatCount(2).setReverse(true);
    loop_.runFrames(60 + 15);
    // 75 frames put the tween a quarter into its second run. Running back along the same curve
    // gives easeIn(0.75), about 0.42; easing the way back afresh would give 1 - easeIn(0.25),
    // about 0.98.
    EXPECT_NEAR(v, Transitions::get("easeIn")(0.75), 1e-9);
}

class Sprite {
public:
    [[nodiscard]] float x() const { return x_; }
    void setX(float x) { x_ = x; }

private:
    float x_ = 0.0F;
};

TEST_F(TweenTest, ObjectPropertyTweenOutlivesItsObjectHarmlessly)
{
    auto sprite = std::make_shared<Sprite>();
    auto tween = juggler_.tween(1.0);
    tween->animate(sprite, &Sprite::x, &Sprite::setX, 100.0);
    loop_.runFrames(30);
    EXPECT_NEAR(sprite->x(), 50.0F, 1e-4);
    EXPECT_TRUE(juggler_.containsTweens(sprite.get()));
    // The test drops its reference halfway. The tween must still run out its time and finish, and
    // it is held here so that it can be asked after leaving the scheduler.
    sprite.reset();
    loop_.runFrames(60);
    EXPECT_TRUE(tween->isFinished());
}

TEST_F(TweenTest, RemoveTweensOfATarget)
{
    auto a = std::make_shared<Sprite>();
    auto b = std::make_shared<Sprite>();
    juggler_.tween(1.0)->animate(a, &Sprite::x, &Sprite::setX, 100.0);
    juggler_.tween(1.0)->animate(b, &Sprite::x, &Sprite::setX, 100.0);
    // Tweens are found by the address of the object they animate, so b's tween carries on while a
    // stays at 0.
    juggler_.removeTweens(a.get());
    loop_.runFrames(60);
    EXPECT_EQ(a->x(), 0.0F);
    EXPECT_EQ(b->x(), 100.0F);
}

TEST_F(TweenTest, TakenOutAndPutBackKeepsItsProgress)
{
    double v = 0.0;
    auto tween = juggler_.tween(1.0);
    tween->animate(v, 60.0);
    loop_.runFrames(30);
    // Removing only stops the tween from being advanced: v stays at 30 for half a second, and
    // after it is added back the remaining 30 frames bring it to 60.
    juggler_.remove(tween.get());
    loop_.runFrames(30);
    EXPECT_NEAR(v, 30.0, 1e-9);
    juggler_.add(tween);
    loop_.runFrames(30);
    EXPECT_NEAR(v, 60.0, 1e-9);
    EXPECT_TRUE(tween->isFinished());
}

TEST_F(TweenTest, RewoundTweenPlaysItsRunsAgainFromTheValueItFinds)
{
    double v = 0.0;
    int starts = 0;
    int completions = 0;
    const auto tween = juggler_.tween(0.5);
    tween->animate(v, 10.0).setRepeatCount(2).setReverse(true).onStart([&] { ++starts; }).onComplete([&] {
        ++completions;
    });
    loop_.runFrames(60);
    EXPECT_NEAR(v, 0.0, 1e-9);
    ASSERT_EQ(juggler_.size(), 0u);
    v = 4.0;
    // Rewinding keeps the animated value, the reversal and the callbacks, as none of them is set
    // again here. The start is read afresh, so the runs go from 4 to 10 and back to 4.
    tween->rewind().setRepeatCount(2);
    juggler_.add(tween);
    loop_.runFrames(30);
    EXPECT_NEAR(v, 10.0, 1e-9);
    loop_.runFrames(30);
    EXPECT_NEAR(v, 4.0, 1e-9) << "the second run goes back to the start read after the rewind";
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(juggler_.size(), 0u);
}

TEST_F(TweenTest, CompleteCallbackMayRestartItsTween)
{
    double v = 0.0;
    int runs = 0;
    std::shared_ptr<Tween> tween = juggler_.tween(0.5);
    // Runs from inside the juggler's own advance. It captures itself by reference so that it can
    // be registered again for the next run; the targets are 1, 2 and 3, and the third completion
    // stops the chain.
    std::function<void()> restart = [&] {
        if (++runs < 3) {
            tween->reset(0.5);
            tween->animate(v, v + 1.0).onComplete(restart);
            juggler_.add(tween);
        }
    };
    tween->animate(v, 1.0).onComplete(restart);
    loop_.runFrames(200);
    EXPECT_EQ(runs, 3);
    EXPECT_NEAR(v, 3.0, 1e-9);
    EXPECT_EQ(juggler_.size(), 0u);
}

TEST_F(TweenTest, UpdateCallbackRunsEveryFrameAfterTheValuesAreSet)
{
    double v = 0.0;
    std::vector<double> seen;
    // 0.05 seconds are three frames, so the values seen are 1, 2 and 3. The callback runs after
    // the write, and frames four and five add nothing.
    juggler_.tween(0.05)->animate(v, 3.0).onUpdate([&] { seen.push_back(v); });
    loop_.runFrames(5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 1.0, 1e-9);
    EXPECT_NEAR(seen[2], 3.0, 1e-9);
}

TEST_F(TweenTest, SetterThatChangesItsOwnTweenIsAnError)
{
    std::shared_ptr<Tween> tween = juggler_.tween(1.0);
    tween->animate([] { return 0.0; }, [&](double) { tween->reset(0.5); }, 1.0);
    // No error handler is set on the loop, so the error thrown by reset inside the setter comes
    // out of step.
    EXPECT_THROW(loop_.step(), Error);
    double v = 0.0;
    tween->reset(0.5);
    // The tween is not added again, so the failed frame must have left it in the scheduler.
    tween->animate(v, 1.0); // usable again outside its setters
    loop_.runFrames(30);
    EXPECT_NEAR(v, 1.0, 1e-9);
}

TEST_F(TweenTest, ThrowingSetterStillLetsTheTweenEnd)
{
    int errors = 0;
    // With a handler the loop carries on after an error. 0.1 seconds are six frames, and the
    // setter throws once in each, the last included.
    loop_.setUncaughtErrorHandler([&](std::exception_ptr) { ++errors; });
    auto tween = juggler_.tween(0.1);
    tween->animate([] { return 0.0; }, [](double) { throw Error("broken setter"); }, 1.0);
    loop_.runFrames(10);
    EXPECT_TRUE(tween->isFinished());
    EXPECT_EQ(juggler_.size(), 0u);
    EXPECT_EQ(errors, 6);
}

TEST(TweenInvalidTest, UnknownTransitionThrows)
{
    // The name is looked up when the tween is built, so a wrong one fails before any frame runs.
    EXPECT_THROW(Tween(1.0, "wobble"), Error);
}

} // namespace
} // namespace vesk::engine
