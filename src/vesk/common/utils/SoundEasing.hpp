#pragma once
// A straight-line volume ramp of one sound channel, moved by the frame scheduler. At its end it
// sets the target volume, or stops the channel when the target is silence, and leaves the scheduler.

#include "engine/display/Animatable.hpp"

#include <memory>

namespace vesk::engine {
class Juggler;
class SoundChannel;
} // namespace vesk::engine

namespace vesk::common {

class SoundEasing : public engine::Animatable, public std::enable_shared_from_this<SoundEasing> {
public:
    SoundEasing(double startValue, double targetValue, double duration);

    // Attaches the channel and puts the ramp on the scheduler.
    void start(std::shared_ptr<engine::SoundChannel> channel, engine::Juggler& juggler);

    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override { return finished_; }

    [[nodiscard]] double startValue() const { return startValue_; }
    [[nodiscard]] double targetValue() const { return targetValue_; }
    [[nodiscard]] double duration() const { return duration_; }
    [[nodiscard]] double currentTime() const { return currentTime_; }
    [[nodiscard]] const std::shared_ptr<engine::SoundChannel>& channel() const { return channel_; }

private:
    double startValue_;
    double targetValue_;
    double duration_;
    double currentTime_ = 0;
    std::shared_ptr<engine::SoundChannel> channel_;
    bool finished_ = false;
};

} // namespace vesk::common
