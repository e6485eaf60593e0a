#pragma once
// Sends one analytics hit, fire-and-forget: start-up hands in the engine's HTTP poster; tests
// record the hits.

#include <optional>
#include <string>

namespace vesk::metrics {

class IHitSender {
public:
    virtual ~IHitSender() = default;
    // POSTs `body` as an URL-encoded form; never waits for the answer.
    virtual void post(const std::string& url, std::string body,
                      const std::optional<std::string>& userAgent) = 0;
};

} // namespace vesk::metrics
