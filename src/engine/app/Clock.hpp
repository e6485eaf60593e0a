#pragma once
// The one clock of the run: logical seconds that only the frame loop (or a test) moves forward.

namespace vesk::engine {

class Clock {
public:
    [[nodiscard]] double seconds() const { return seconds_; }
    [[nodiscard]] double milliseconds() const { return seconds_ * 1000.0; }
    // Negative steps are ignored: the clock never runs backwards.
    void advance(double seconds)
    {
        if (seconds > 0.0) {
            seconds_ += seconds;
        }
    }

private:
    double seconds_ = 0.0;
};

} // namespace vesk::engine
