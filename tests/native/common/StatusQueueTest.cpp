/*
 * Pushes reports from four threads into one StatusQueue and pops them after all have finished.
 * Reports of different threads may mix freely, but those of one thread must keep their order, and
 * none may be lost.
 */
#include "native/common/StatusQueue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vesk::native {
namespace {

TEST(StatusQueueTest, KeepsOrderOfEachProducerAcrossThreads)
{
    StatusQueue queue;
    constexpr int perThread = 500;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < perThread; ++i) {
                queue.push({std::to_string(t), std::to_string(i), "level"});
            }
        });
    }
    for (auto& p : producers) {
        p.join();
    }
    std::vector<int> next(4, 0);
    int total = 0;
    while (const auto report = queue.tryPop()) {
        const int t = std::stoi(report->context);
        // Each thread's numbers must come out as 0, 1, 2 and so on.
        EXPECT_EQ(std::stoi(report->code), next[t]++);
        ++total;
    }
    EXPECT_EQ(total, 4 * perThread);
    EXPECT_FALSE(queue.tryPop().has_value());
}

} // namespace
} // namespace vesk::native
