#include "vesk/common/display/MillisecondTimers.hpp"

#include <algorithm>

namespace vesk::common {

void MillisecondTimers::add(std::function<void()> callback, double milliseconds)
{
    pending_.insert({now_ + std::max(0.0, milliseconds), order_++, std::move(callback)});
}

void MillisecondTimers::advanceTime(double seconds)
{
    // Kept across an error, so that what was due by then runs at the next advance.
    horizon_ = std::max(horizon_, now_ + seconds * 1000);
    while (!pending_.empty() && pending_.begin()->due <= horizon_) {
        const auto first = pending_.begin();
        // The clock stands at the call's due time while it runs, so what it schedules is due later.
        now_ = std::max(now_, first->due);
        const std::function<void()> callback = first->callback;
        pending_.erase(first);
        callback();
    }
    now_ = horizon_;
}

} // namespace vesk::common
