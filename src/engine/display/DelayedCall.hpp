#pragma once
// Calls a function once after a delay, or repeatedly at an interval (a repeat count of 0 repeats
// without end).

#include "engine/display/Animatable.hpp"

#include <functional>

namespace vesk::engine {

class DelayedCall : public Animatable {
public:
    using Callback = std::function<void()>;

    DelayedCall(Callback callback, double delay, int repeatCount = 1);

    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override { return finished_; }
    // Stops it for good; the scheduler drops it at its next advance.
    void cancel() { finished_ = true; }

    [[nodiscard]] double totalTime() const { return totalTime_; }
    [[nodiscard]] double currentTime() const { return currentTime_; }
    [[nodiscard]] int repeatCount() const { return repeatCount_; }

private:
    Callback callback_;
    double totalTime_;
    double currentTime_ = 0.0;
    int repeatCount_;
    bool finished_ = false;
};

} // namespace vesk::engine
