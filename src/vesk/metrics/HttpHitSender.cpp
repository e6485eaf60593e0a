#include "vesk/metrics/HttpHitSender.hpp"

#include "engine/app/HttpClient.hpp"

#include <cstdio>

namespace vesk::metrics {

void HttpHitSender::post(const std::string& url, const std::string& body,
                         const std::optional<std::string>& userAgent)
{
    engine::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = body;
    request.userAgent = userAgent.value_or("");
    // The answer is not read; the completion only reports a request that failed.
    client_.send(std::move(request), [](const engine::HttpResponse& response) {
        if (!response.answered()) {
            std::fprintf(stderr, "network error: %s\n", response.error.c_str());
        }
    });
}

} // namespace vesk::metrics
