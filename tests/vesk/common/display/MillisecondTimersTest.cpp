/*
 * Checks that delayed calls run by due time, then by order of adding, even when they are added
 * while the timers advance.
 */
#include "vesk/common/display/MillisecondTimers.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::common {
namespace {

TEST(MillisecondTimersTest, AChainOfStepsRunsWithinOneFrameInDueOrder)
{
    MillisecondTimers timers;
    std::vector<std::string> runs;
    std::function<void(int)> step = [&](int i) {
        runs.push_back("step " + std::to_string(i));
        if (i < 13) {
            // Copies i, since this call has returned by the time the timer runs. Step i comes due
            // at i + 1 ms, so step 13 runs at 14 ms, inside the first frame.
            timers.add([&, i] { step(i + 1); }, 1);
        }
    };
    timers.add([&] { step(0); }, 1);
    timers.add([&] { runs.emplace_back("at 5"); }, 5);
    timers.add([&] { runs.emplace_back("next frame"); }, 20);
    timers.advanceTime(1.0 / 60);
    ASSERT_EQ(runs.size(), 15U) << "14 steps of 1 ms and the 5 ms call fit in 16.7 ms";
    EXPECT_EQ(runs[4], "at 5") << "step 4 comes due at 5 ms too, but was added after it";
    EXPECT_EQ(runs.back(), "step 13");
    timers.advanceTime(1.0 / 60);
    EXPECT_EQ(runs.back(), "next frame");
    EXPECT_EQ(timers.pending(), 0U);
}

TEST(MillisecondTimersTest, AThrowingCallLeavesTheRestForTheNextAdvance)
{
    MillisecondTimers timers;
    int later = 0;
    timers.add([] { throw engine::Error("boom"); }, 1);
    timers.add([&] { ++later; }, 2);
    EXPECT_THROW(timers.advanceTime(0.01), engine::Error);
    EXPECT_EQ(later, 0);
    // The clock already stands at 10 ms, past the 2 ms due time, so an advance of zero is enough.
    timers.advanceTime(0);
    EXPECT_EQ(later, 1);
}

} // namespace
} // namespace vesk::common
