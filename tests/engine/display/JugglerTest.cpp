/*
 * Checks when scheduled calls fire, how they are removed, and what happens when a callback changes
 * or destroys the things that scheduled it. The fixture's tests drive juggler_ through loop_,
 * frame by frame; the others call advanceTime() with exact seconds. ScheduleGroup tests use an
 * Owner whose destruction must cancel its work. Callbacks mostly add to a counter, with larger
 * amounts marking calls that must not happen.
 */
#include "engine/display/Juggler.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/SchedulerFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vesk::engine {
namespace {

using JugglerTest = SchedulerFixture;

TEST_F(JugglerTest, DelayedCallFiresOnceAfterItsDelay)
{
    int calls = 0;
    juggler_.delayCall([&] { ++calls; }, 0.3);
    // The counts fit frames of a sixtieth of a second: 17 of them make about 0.283 s, just short
    // of the delay, and the 18th reaches 0.3 s.
    loop_.runFrames(17);
    EXPECT_EQ(calls, 0);
    loop_.runFrames(1);
    EXPECT_EQ(calls, 1);
    loop_.runFrames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(juggler_.size(), 0u);
}

TEST_F(JugglerTest, ZeroDelayFiresAtTheNextFrame)
{
    int calls = 0;
    juggler_.delayCall([&] { ++calls; }, 0.0);
    EXPECT_EQ(calls, 0);
    loop_.step();
    EXPECT_EQ(calls, 1);
}

TEST(JugglerRepeatTest, RepeatCallsCountAndCatchUpOnLongSteps)
{
    Juggler juggler;
    int limited = 0;
    int endless = 0;
    juggler.repeatCall([&] { ++limited; }, 0.25, 3);
    const auto forever = juggler.repeatCall([&] { ++endless; }, 0.25);
    juggler.advanceTime(0.5); // two intervals in one step
    EXPECT_EQ(limited, 2);
    EXPECT_EQ(endless, 2);
    // Ten seconds hold 40 intervals of 0.25, so the endless call goes from 2 to 42 while the
    // limited one stops at its third.
    juggler.advanceTime(10.0);
    EXPECT_EQ(limited, 3);
    EXPECT_EQ(endless, 42);
    EXPECT_TRUE(juggler.contains(forever.get()));
    forever->cancel();
    juggler.advanceTime(1.0);
    EXPECT_EQ(endless, 42);
    EXPECT_EQ(juggler.size(), 0u);
}

TEST_F(JugglerTest, AdditionsDuringAnAdvanceStartAtTheNextOne)
{
    int inner = 0;
    juggler_.delayCall([&] { juggler_.delayCall([&] { ++inner; }, 0.0); }, 0.0);
    loop_.step();
    EXPECT_EQ(inner, 0);
    loop_.step();
    EXPECT_EQ(inner, 1);
}

TEST_F(JugglerTest, CallbackMayRemoveOrPurgeWhileTheJugglerRuns)
{
    int later = 0;
    // Filled in only after the first callback is scheduled; the capture by reference lets that
    // callback see the final value when the frame runs.
    const Animatable* second = nullptr;
    juggler_.delayCall([&] { juggler_.remove(second); }, 0.0);
    second = juggler_.delayCall([&] { ++later; }, 0.0).get(); // the juggler holds the only reference
    juggler_.delayCall([&] { juggler_.purge(); }, 0.0);
    juggler_.delayCall([&] { ++later; }, 0.0);
    loop_.step();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(juggler_.size(), 0u);
}

TEST_F(JugglerTest, ThrowingCallbackDoesNotHoldUpTheOthers)
{
    int calls = 0;
    const Animatable* failing = juggler_.delayCall([] { throw Error("broken"); }, 0.0).get();
    juggler_.delayCall([&] { ++calls; }, 0.0);
    // With an interval of zero it runs once per frame, so it is the one entry left and brings the
    // count to 3 on the next step.
    juggler_.repeatCall([&] { ++calls; }, 0.0);
    // The error still reaches the caller, but only after the remaining callbacks have run.
    EXPECT_THROW(loop_.step(), Error);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(juggler_.contains(failing));
    EXPECT_EQ(juggler_.size(), 1u);
    loop_.step();
    EXPECT_EQ(calls, 3);
}

// A screen-like owner whose scheduled work lives in its group.
class Owner {
public:
    explicit Owner(Juggler& juggler) : group(juggler) {}
    ScheduleGroup group;
    double alpha = 0.0;
};

TEST_F(JugglerTest, DisposingTheOwnerCancelsAllOfItsWork)
{
    auto owner = std::make_unique<Owner>(juggler_);
    int calls = 0;
    owner->group.tween(1.0)->animate(owner->alpha, 1.0).onComplete([&] { ++calls; });
    owner->group.delayCall([&] { ++calls; }, 0.5);
    owner->group.repeatCall([&] { ++calls; }, 0.1);
    EXPECT_EQ(owner->group.size(), 3u);
    // One frame starts the work but is too short for any of the delays; the 120 frames after the
    // reset are well past the longest.
    loop_.step();
    owner.reset();
    loop_.runFrames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(juggler_.size(), 0u);
}

TEST_F(JugglerTest, CancelAllKeepsTheGroupUsable)
{
    ScheduleGroup group(juggler_);
    int calls = 0;
    group.delayCall([&] { ++calls; }, 0.1);
    group.cancelAll();
    group.delayCall([&] { calls += 10; }, 0.1);
    loop_.runFrames(10);
    EXPECT_EQ(calls, 10);
}

TEST_F(JugglerTest, CallbackThatDisposesItsOwnOwnerDoesNoHarm)
{
    auto owner = std::make_unique<Owner>(juggler_);
    int calls = 0;
    owner->group.delayCall(
        [&] {
            ++calls;
            owner.reset(); // destroys the group, and this very callback's call
            ++calls;       // the callback's own state is still alive here
        },
        0.1);
    owner->group.delayCall([&] { calls += 100; }, 0.1);
    owner->group.tween(1.0)->animate([] { return 0.0; },
                                     [&](double) {
                                         // Marks a setter call made after the owner went; together
                                         // with the 100 above, the final 2 proves that neither
                                         // happened.
                                         if (!owner) {
                                             calls += 1000;
                                         }
                                     },
                                     1.0);
    loop_.runFrames(10);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(JugglerTest, TweenCompletionThatDisposesTheOwnerDoesNoHarm)
{
    auto owner = std::make_unique<Owner>(juggler_);
    double* alpha = &owner->alpha;
    // The tween and the delayed call fall due in the same frame. The tween was added first, so its
    // completion destroys the group before the other's turn.
    owner->group.tween(0.1)->animate(*alpha, 1.0).onComplete([&] { owner.reset(); });
    bool after = false;
    owner->group.delayCall([&] { after = true; }, 0.1);
    loop_.runFrames(10);
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(after);
}

TEST(ScheduleGroupTest, GroupMayOutliveItsParent)
{
    auto parent = std::make_unique<Juggler>();
    ScheduleGroup group(*parent);
    group.delayCall([] {}, 1.0);
    parent->advanceTime(0.1);
    // The group still holds an unfinished call at this point, and cancelAll() has to cope with its
    // juggler being gone.
    parent.reset();
    group.cancelAll();
    EXPECT_EQ(group.size(), 0u);
}

} // namespace
} // namespace vesk::engine
