#pragma once
// Waits for a condition that real-time sockets bring about: runs `step` until the condition holds,
// bounded by a deadline of wall-clock time.

#include <chrono>
#include <functional>
#include <thread>

namespace vesk::testing {

inline bool pollUntil(const std::function<bool()>& condition, const std::function<void()>& step,
                      std::chrono::steady_clock::duration timeout = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        step();
        std::this_thread::yield();
    }
    return true;
}

} // namespace vesk::testing
