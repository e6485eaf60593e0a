/*
 * Keeps each posted hit in memory with its raw body and its decoded parameters, so a test can
 * check values by name through get() or their order through keys(). post() decodes the body first,
 * so a body with a cut-off escape throws and leaves no hit behind. MemoryClientIdStore plays the
 * client id store and counts its writes.
 */
#pragma once
// Records the analytics hits instead of sending them, with their parameters decoded in order.

#include "vesk/metrics/IClientIdStore.hpp"
#include "vesk/metrics/IHitSender.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vesk::testing {

using HitParams = std::vector<std::pair<std::string, std::string>>;

// Decodes an URL-encoded form body; refuses a malformed escape.
inline HitParams decodeForm(const std::string& body)
{
    auto unescape = [](const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%') {
                // Two characters must follow the percent sign: in "%4" i + 2 equals the size of 2
                // and is refused, while "%41" gives 'A'.
                if (i + 2 >= text.size()) {
                    throw std::invalid_argument("short escape");
                }
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else if (text[i] == '+') {
                out += ' ';
            } else {
                out += text[i];
            }
        }
        return out;
    };
    HitParams params;
    std::size_t start = 0;
    // For "a=1&b" the first pass takes "a=1" and sets start to 4; the second takes "b" with an
    // empty value and sets start to 6, past the size of 5. A trailing '&' adds a pair with empty
    // name and value; an empty body gives no pairs.
    while (start <= body.size() && !body.empty()) {
        const auto end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const auto eq = pair.find('=');
        // Splitting comes before unescaping, so an encoded '&' or '=' stays inside its name or
        // value.
        params.emplace_back(unescape(pair.substr(0, eq)),
                            eq == std::string::npos ? "" : unescape(pair.substr(eq + 1)));
        start = end + 1;
    }
    return params;
}

class RecordingHitSender : public metrics::IHitSender {
public:
    struct Hit {
        std::string url;
        std::string body;
        std::optional<std::string> userAgent;
        HitParams params;

        // A repeated key gives its first value.
        [[nodiscard]] std::optional<std::string> get(const std::string& key) const
        {
            for (const auto& [k, v] : params) {
                if (k == key) {
                    return v;
                }
            }
            return std::nullopt;
        }
        [[nodiscard]] std::vector<std::string> keys() const
        {
            std::vector<std::string> result;
            for (const auto& [k, v] : params) {
                result.push_back(k);
            }
            return result;
        }
    };

    void post(const std::string& url, std::string body, const std::optional<std::string>& userAgent) override
    {
        // Decoding must come before the body is moved into the hit.
        HitParams params = decodeForm(body);
        hits.push_back({url, std::move(body), userAgent, std::move(params)});
    }

    std::vector<Hit> hits;
};

// A "metrics" store in memory; `broken` makes it unreadable.
class MemoryClientIdStore : public metrics::IClientIdStore {
public:
    std::optional<std::string> readClientId() override
    {
        if (broken) {
            throw std::runtime_error("store unreadable");
        }
        return clientId;
    }
    void writeClientId(const std::string& id) override
    {
        if (broken) {
            throw std::runtime_error("store unreadable");
        }
        clientId = id;
        // A write refused by `broken` is not counted.
        ++writes;
    }

    std::optional<std::string> clientId;
    bool broken = false;
    int writes = 0;
};

} // namespace vesk::testing
