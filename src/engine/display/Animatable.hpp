#pragma once
// Something the per-frame scheduler moves forward in time. Once finished, the scheduler drops it.

namespace vesk::engine {

class Animatable {
public:
    virtual ~Animatable() = default;
    virtual void advanceTime(double seconds) = 0;
    [[nodiscard]] virtual bool isFinished() const = 0;
};

} // namespace vesk::engine
