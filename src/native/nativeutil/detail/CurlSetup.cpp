/*
 * Puts the common options on a libcurl handle before its transfer runs. Limits come from the
 * settings, while the protocol and certificate rules are fixed here.
 */
#include "native/nativeutil/detail/CurlSetup.hpp"

namespace vesk::native::detail {

void applyTransferSettings(CURL* handle, const std::string& url, const HttpSettings& settings)
{
    // libcurl copies string options, so url need not outlive this call.
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caInfo.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caInfo.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedTimeSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimitBytes);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
}

} // namespace vesk::native::detail
