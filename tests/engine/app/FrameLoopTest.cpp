#include "engine/app/FrameLoop.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {
namespace {

TEST(FrameLoopTest, StepAdvancesClockThenRunsHooksBeforeListeners)
{
    FrameLoop loop({.frameRate = 50.0});
    std::vector<std::string> order;
    const auto listener = loop.addFrameListener([&](double dt) {
        EXPECT_DOUBLE_EQ(dt, 0.02);
        order.push_back("listener@" + std::to_string(loop.frameCount()));
    });
    const auto hook =
        loop.addFrameHook([&] { order.push_back("hook@" + std::to_string(loop.frameCount())); });
    loop.runFrames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"hook@1", "listener@1", "hook@2", "listener@2"}));
    EXPECT_DOUBLE_EQ(loop.clock().seconds(), 0.04);
}

TEST(FrameLoopTest, ReleasedHandleStopsCallsEvenWithinTheSameFrame)
{
    FrameLoop loop;
    int second = 0;
    Subscription secondHandle;
    const auto first = loop.addFrameHook([&] { secondHandle.reset(); });
    secondHandle = loop.addFrameHook([&] { ++second; });
    loop.step();
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(secondHandle.active());
}

TEST(FrameLoopTest, HookAddedDuringFrameRunsFromTheNextFrame)
{
    FrameLoop loop;
    int late = 0;
    std::vector<Subscription> handles;
    handles.push_back(loop.addFrameHook([&] {
        if (handles.size() == 1) {
            handles.push_back(loop.addFrameHook([&] { ++late; }));
        }
    }));
    loop.step();
    EXPECT_EQ(late, 0);
    loop.step();
    EXPECT_EQ(late, 1);
}

TEST(FrameLoopTest, UncaughtErrorGoesToHandlerAndTheFrameGoesOn)
{
    FrameLoop loop;
    std::vector<std::string> errors;
    loop.setUncaughtErrorHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Error& e) {
            errors.emplace_back(e.what());
        }
    });
    int after = 0;
    const auto failing = loop.addFrameListener([](double) { throw Error("broken"); });
    const auto next = loop.addFrameListener([&](double) { ++after; });
    loop.runFrames(2);
    EXPECT_EQ(errors, (std::vector<std::string>{"broken", "broken"}));
    EXPECT_EQ(after, 2);
}

TEST(FrameLoopTest, WithoutHandlerTheErrorLeavesStep)
{
    FrameLoop loop;
    const auto failing = loop.addFrameHook([] { throw Error("broken"); });
    EXPECT_THROW(loop.step(), Error);
}

TEST(FrameLoopTest, RunStopsAtQuitAndWaitsThroughThePacer)
{
    class CountingPacer final : public FramePacer {
    public:
        void waitForNextFrame(double frameSeconds) override
        {
            ++waits;
            EXPECT_DOUBLE_EQ(frameSeconds, 1.0 / 30.0);
        }
        int waits = 0;
    } pacer;
    FrameLoop loop({.frameRate = 30.0});
    const auto hook = loop.addFrameHook([&] {
        if (loop.frameCount() == 3) {
            loop.quit();
        }
    });
    loop.run(pacer);
    EXPECT_EQ(loop.frameCount(), 3u);
    EXPECT_EQ(pacer.waits, 2);
    loop.runFrames(5);
    EXPECT_EQ(loop.frameCount(), 3u);
}

TEST(FrameLoopTest, FrameRateIsClamped)
{
    FrameLoop loop;
    loop.setFrameRate(30.0);
    EXPECT_DOUBLE_EQ(loop.frameRate(), 30.0);
    loop.setFrameRate(0.0);
    EXPECT_DOUBLE_EQ(loop.frameRate(), 1.0);
    loop.setFrameRate(1e9);
    EXPECT_DOUBLE_EQ(loop.frameRate(), 240.0);
}

TEST(FrameLoopTest, HandleOutlivingTheLoopIsHarmless)
{
    Subscription handle;
    {
        FrameLoop loop;
        handle = loop.addFrameHook([] {});
        EXPECT_TRUE(handle.active());
    }
    EXPECT_FALSE(handle.active());
    handle.reset();
}

} // namespace
} // namespace vesk::engine
