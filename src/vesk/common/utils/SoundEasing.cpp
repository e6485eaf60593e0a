/*
 * Moves a channel's volume linearly from a start to a target value as the scheduler feeds it
 * elapsed seconds.
 */
#include "vesk/common/utils/SoundEasing.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/sound/SoundChannel.hpp"

#include <cmath>

namespace vesk::common {

SoundEasing::SoundEasing(double startValue, double targetValue, double duration)
    : startValue_(startValue), targetValue_(targetValue), duration_(duration)
{
}

void SoundEasing::start(std::shared_ptr<engine::SoundChannel> channel, engine::Juggler& juggler)
{
    channel_ = std::move(channel);
    juggler.add(shared_from_this());
}

void SoundEasing::advanceTime(double seconds)
{
    // Without a channel the ramp ends at once.
    if (finished_ || !channel_) {
        finished_ = true;
        return;
    }
    currentTime_ += seconds;
    // Tested before the division below, so a zero duration ends on the first step.
    if (currentTime_ >= duration_) {
        if (targetValue_ <= 0) {
            channel_->stop();
        } else {
            channel_->setSoundTransform({targetValue_});
        }
        finished_ = true;
        return;
    }
    // From 0.8 to 0.2 over 3 s, at 1.5 s: amount 0.3, volume 0.5.
    const double amount = std::abs(targetValue_ - startValue_) * currentTime_ / duration_;
    const double volume = targetValue_ < startValue_ ? startValue_ - amount : startValue_ + amount;
    channel_->setSoundTransform({volume});
}

} // namespace vesk::common
