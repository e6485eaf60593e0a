#pragma once
// Sends analytics hits through the engine's HTTP client, which runs them on its own thread; a
// request that fails or cannot start is logged as "network error: " and the reason.

#include "vesk/metrics/IHitSender.hpp"

namespace vesk::engine {
class HttpClient;
} // namespace vesk::engine

namespace vesk::metrics {

class HttpHitSender : public IHitSender {
public:
    // The client must outlive the sender.
    explicit HttpHitSender(engine::HttpClient& client) : client_(client) {}

    void post(const std::string& url, const std::string& body,
              const std::optional<std::string>& userAgent) override;

private:
    engine::HttpClient& client_;
};

} // namespace vesk::metrics
