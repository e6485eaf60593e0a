#pragma once
// Loads one HTTP or HTTPS resource for the loader's types 4 and 5 with libcurl, blocking the
// calling worker. Statuses of 4xx and 5xx are results; only transfer failures are errors.

#include "native/nativeutil/LoadContent.hpp"

#include <atomic>
#include <string>

namespace vesk::native {

struct HttpSettings {
    long connectTimeoutSeconds = 15;
    // A transfer slower than lowSpeedLimitBytes per second for this long ends with CURLcode 28.
    long lowSpeedTimeSeconds = 30;
    long lowSpeedLimitBytes = 1;
    long maxRedirects = 5;
    // A certificate bundle in place of the system's, for tests; peers are verified either way.
    std::string caInfo;
    std::size_t maxBodySize = std::size_t{256} << 20U;
};

class HttpLoader {
public:
    HttpLoader() = delete;

    // Loads url; decodes a 2xx body as a "z" container when decodeZ. stop aborts the transfer.
    [[nodiscard]] static LoadContent load(const std::string& url, const LoadOptions& options, bool decodeZ,
                                          const HttpSettings& settings, const std::atomic<bool>& stop);
};

} // namespace vesk::native
