#include "native/common/StatusQueue.hpp"

namespace vesk::native {

void StatusQueue::push(StatusReport report)
{
    const std::lock_guard lock(mutex_);
    reports_.push_back(std::move(report));
}

std::optional<StatusReport> StatusQueue::tryPop()
{
    const std::lock_guard lock(mutex_);
    if (reports_.empty()) {
        return std::nullopt;
    }
    auto report = std::move(reports_.front());
    reports_.pop_front();
    return report;
}

std::size_t StatusQueue::size() const
{
    const std::lock_guard lock(mutex_);
    return reports_.size();
}

} // namespace vesk::native
