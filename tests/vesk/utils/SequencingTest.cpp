/*
 * Tests two helpers that wait for several things to finish: FunctionChain, whose steps run one
 * after another as each calls notify, and CountDownLatch, which fires an event when its count
 * reaches zero. Both refuse a signal beyond the last expected one with IllegalOperationError.
 */
#include "vesk/utils/CountDownLatch.hpp"
#include "vesk/utils/FunctionChain.hpp"

#include "engine/app/IllegalOperationError.hpp"

#include <gtest/gtest.h>

namespace vesk::utils {
namespace {

TEST(FunctionChainTest, NoStepsCompleteInsideExecute)
{
    int completed = 0;
    FunctionChain::create()->complete([&] { ++completed; })->execute();
    EXPECT_EQ(completed, 1);
}

TEST(FunctionChainTest, ImmediatelyNotifyingStepsNestAndCompleteAfterTheLast)
{
    std::vector<std::string> log;
    int depth = 0;
    auto step = [&](const char* name) {
        // Copies name, because the parameter is gone by the time the step runs; log and depth stay
        // shared.
        return [&, name](const std::shared_ptr<FunctionChain>& chain) {
            log.push_back(std::string(name) + "@" + std::to_string(depth));
            ++depth;
            // Runs the next step before returning, so depth counts the open notify calls: "c" runs
            // inside two of them and completion inside three.
            chain->notify();
            --depth;
        };
    };
    FunctionChain::create({step("a"), step("b")})
        ->f(step("c"))
        ->complete([&] { log.push_back("done@" + std::to_string(depth)); })
        ->execute();
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "b@1", "c@2", "done@3"}));
}

TEST(FunctionChainTest, LaterNotifiesRunTheRestAndAnExtraNotifyIsRefused)
{
    std::shared_ptr<FunctionChain> pending;
    int completed = 0;
    int lateRuns = 0;
    auto chain =
        FunctionChain::create({[&](const auto& c) { pending = c; }, [&](const auto& c) { pending = c; }});
    chain->complete([&] { ++completed; })->execute();
    // Added after execute, so it is never run.
    chain->f([&](const auto&) { ++lateRuns; });
    // From here pending alone keeps the chain alive.
    chain.reset();
    // Starts the second step, which only stores the chain again, so completion needs another
    // notify.
    pending->notify();
    EXPECT_EQ(completed, 0);
    pending->notify();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(lateRuns, 0);
    EXPECT_THROW(pending->notify(), engine::IllegalOperationError);
    EXPECT_EQ(completed, 1);
    // A chain that was never executed has nothing to be notified about.
    EXPECT_THROW(FunctionChain::create()->notify(), engine::IllegalOperationError);
}

TEST(FunctionChainTest, AnErrorInAStepLeavesTheExecuteCall)
{
    int completed = 0;
    auto chain = FunctionChain::create({[](const auto&) { throw std::runtime_error("step"); }});
    chain->complete([&] { ++completed; });
    EXPECT_THROW(chain->execute(), std::runtime_error);
    EXPECT_EQ(completed, 0);
}

TEST(CountDownLatchTest, FiresAtTheLastCountDownAndRefusesOneMore)
{
    CountDownLatch latch(2);
    int fired = 0;
    auto handle = latch.addEventListener(CountDownLatch::COMPLETE, [&](engine::Event&) { ++fired; });
    latch.countDown();
    EXPECT_EQ(fired, 0);
    latch.countDown();
    EXPECT_EQ(fired, 1);
    EXPECT_THROW(latch.countDown(), engine::IllegalOperationError);
    EXPECT_EQ(fired, 1);

    // A latch created at zero never fires; its first count is already one too many.
    CountDownLatch zero(0);
    EXPECT_THROW(zero.countDown(), engine::IllegalOperationError);

    CountDownLatch disposed(1);
    auto other = disposed.addEventListener(CountDownLatch::COMPLETE, [&](engine::Event&) { ++fired; });
    // Disposing drops the listener: the count still reaches zero without an error, but nothing is
    // called.
    disposed.dispose();
    disposed.countDown();
    EXPECT_EQ(fired, 1);
}

} // namespace
} // namespace vesk::utils
