#pragma once
// Sends analytics hits fire-and-forget through an engine HTTP client of its own, without costing
// the frame loop more than a copy into a queue: a relay thread hands the queued hits to the
// client many times a second and takes their completions, so the frame loop neither wakes the
// client's thread, nor allocates per hit, nor dispatches completions. A request that fails or
// cannot start is logged as "network error: " and the reason. The relay thread and the client
// start with the first hit, so a run that sends none has no threads of it.

#include "vesk/metrics/IHitSender.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vesk::engine {
class HttpClient;
} // namespace vesk::engine

namespace vesk::metrics {

class HttpHitSender : public IHitSender {
public:
    // Receives the debug log lines, on the relay thread; standard error when empty.
    using Log = std::function<void(const std::string&)>;

    // Queued hits go out at least every `relayInterval`.
    explicit HttpHitSender(Log log = {},
                           std::chrono::milliseconds relayInterval = std::chrono::milliseconds(10));
    HttpHitSender(const HttpHitSender&) = delete;
    HttpHitSender& operator=(const HttpHitSender&) = delete;
    // Hands what is still queued to the client and stops; requests still running are abandoned.
    ~HttpHitSender() override;

    void post(const std::string& url, std::string body, const std::optional<std::string>& userAgent) override;
    // Has the relay hand the queued hits over now rather than at its next interval.
    void flush();

private:
    void relay();
    // Sends every hit of a queue buffer and empties it.
    void sendAll(std::string& queue);

    Log log_;
    std::chrono::milliseconds interval_;
    // Made and used on the relay thread.
    std::unique_ptr<engine::HttpClient> client_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Hits as length-prefixed texts (url, body, agent flag and agent), one buffer for each side
    // that the two threads swap, so their memory is reused rather than freed across threads.
    std::string queue_;
    bool stopping_ = false;
    bool flushing_ = false;
    std::thread thread_;
};

} // namespace vesk::metrics
