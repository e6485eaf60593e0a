#include "engine/display/DelayedCall.hpp"

#include <algorithm>

namespace vesk::engine {
namespace {

constexpr int kMaxCallsPerAdvance = 1000;
// Rounding slack, so that N frames of 1/N s reach a one-second delay on frame N.
constexpr double kEpsilon = 1e-9;

} // namespace

DelayedCall::DelayedCall(Callback callback, double delay, int repeatCount)
    : callback_(std::move(callback)), totalTime_(std::max(0.0, delay)), repeatCount_(std::max(0, repeatCount))
{
}

void DelayedCall::advanceTime(double seconds)
{
    if (finished_ || seconds <= 0.0) {
        return;
    }
    currentTime_ += seconds;
    // An interval of 0 fires once per advance; a longer one catches up on the calls the step spans.
    for (int calls = 0; !finished_ && currentTime_ >= totalTime_ - kEpsilon && calls < kMaxCallsPerAdvance;
         ++calls) {
        currentTime_ = totalTime_ > 0.0 ? std::max(0.0, currentTime_ - totalTime_) : 0.0;
        if (repeatCount_ == 1) {
            finished_ = true;
        } else if (repeatCount_ > 1) {
            --repeatCount_;
        }
        const Callback call = callback_;
        if (call) {
            call();
        }
        if (totalTime_ <= 0.0) {
            break;
        }
    }
}

} // namespace vesk::engine
