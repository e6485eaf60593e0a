#pragma once
// Waits for native worker threads to report, for tests of the real native contexts. Workers run
// on real threads, so this bounds the wait instead of stepping a clock.

#include "native/common/StatusQueue.hpp"

#include <chrono>
#include <optional>
#include <thread>

namespace vesk::testing {

inline std::optional<native::StatusReport>
waitForReport(native::StatusQueue& queue, std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto report = queue.tryPop()) {
            return report;
        }
        std::this_thread::yield();
    }
    return std::nullopt;
}

} // namespace vesk::testing
