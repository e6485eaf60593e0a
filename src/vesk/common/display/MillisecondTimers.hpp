#pragma once
// Timeouts in milliseconds on the frame clock. Unlike the scheduler's delayed calls, a call that
// comes due within the same advance runs in it too, in due order, so a chain of 1 ms steps (the
// asset manager's XML phase, retries) takes 1 ms of clock time each, not a frame each.

#include "engine/display/Animatable.hpp"

#include <cstdint>
#include <functional>
#include <set>

namespace vesk::common {

class MillisecondTimers : public engine::Animatable {
public:
    void add(std::function<void()> callback, double milliseconds);
    // An error from a callback leaves the advance; the calls still due run at the next one.
    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override { return false; }
    [[nodiscard]] std::size_t pending() const { return pending_.size(); }

private:
    struct Timer {
        double due;
        std::uint64_t order;
        std::function<void()> callback;
        bool operator<(const Timer& other) const
        {
            return due != other.due ? due < other.due : order < other.order;
        }
    };
    std::multiset<Timer> pending_;
    double now_ = 0;
    double horizon_ = 0;
    std::uint64_t order_ = 0;
};

} // namespace vesk::common
