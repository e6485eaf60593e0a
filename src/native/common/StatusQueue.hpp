#pragma once
// The one path from native threads to the frame loop: status reports (code text, level text),
// tagged with the context that sent them, queued thread-safely and drained between frames.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
    // Takes no lock: a drain that finds nothing never holds up a pushing thread.
    [[nodiscard]] std::size_t size() const { return size_.load(std::memory_order_acquire); }

private:
    static constexpr std::size_t COMPACT_AT = 64;
    std::mutex mutex_;
    // Reports from head_ on are queued; the taken ones before it are dropped once all are taken,
    // so that the memory stays with the queue rather than going back and forth between threads.
    std::vector<StatusReport> reports_;
    std::size_t head_ = 0;
    // The number queued, written under the mutex.
    std::atomic<std::size_t> size_ = 0;
};

} // namespace vesk::native
