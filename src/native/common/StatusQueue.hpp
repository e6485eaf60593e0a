#pragma once
// The one path from native threads to the frame loop: status reports (code text, level text),
// tagged with the context that sent them, queued thread-safely and drained between frames.

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace vesk::native {

struct StatusReport {
    std::string context;
    std::string code;
    std::string level;
};

class StatusQueue {
public:
    void push(StatusReport report);
    // The oldest report, or nothing when the queue is empty.
    [[nodiscard]] std::optional<StatusReport> tryPop();
    [[nodiscard]] std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<StatusReport> reports_;
};

} // namespace vesk::native
