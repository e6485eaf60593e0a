/*
 * Passes reports on in push order under one mutex, and republishes the count after each change for
 * the unlocked size().
 */
#include "native/common/StatusQueue.hpp"

namespace vesk::native {

void StatusQueue::push(StatusReport report)
{
    const std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
    size_.store(reports_.size() - head_, std::memory_order_release);
}

std::optional<StatusReport> StatusQueue::tryPop()
{
    if (size() == 0) {
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    // Another caller may have taken the last report since the unlocked check.
    if (head_ == reports_.size()) {
        return std::nullopt;
    }
    auto report = std::move(reports_[head_++]);
    // With 100 reports held, the taken ones are erased when head_ reaches 64, leaving 36.
    if (head_ == reports_.size()) {
        reports_.clear();
        head_ = 0;
    } else if (head_ >= COMPACT_AT && head_ * 2 >= reports_.size()) {
        // A queue that never runs dry still gives back the room of what was taken.
        reports_.erase(reports_.begin(), reports_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    size_.store(reports_.size() - head_, std::memory_order_release);
    return report;
}

} // namespace vesk::native
