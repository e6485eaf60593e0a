#pragma once
// The transfer settings that every libcurl download of the native side shares: http and https
// only (redirects too), certificates checked, the connect timeout and the low-speed limit.

#include "native/nativeutil/HttpLoader.hpp"

#include <curl/curl.h>

#include <string>

namespace vesk::native::detail {

void applyTransferSettings(CURL* handle, const std::string& url, const HttpSettings& settings);

} // namespace vesk::native::detail
