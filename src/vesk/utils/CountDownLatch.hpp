#pragma once
// Waits for a number of asynchronous parts: each calls countDown once, and the last one makes
// the latch dispatch "complete", synchronously.

#include "engine/display/EventDispatcher.hpp"

namespace vesk::utils {

class CountDownLatch : public engine::EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";

    // A latch of 0 never fires by itself.
    explicit CountDownLatch(int count) : count_(count) {}

    [[nodiscard]] int count() const { return count_; }
    // Raises an illegal-operation error when the count is already 0 or less.
    void countDown();
    void dispose() { removeEventListeners(); }

private:
    int count_;
};

} // namespace vesk::utils
