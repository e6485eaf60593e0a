#pragma once
// One load as the native loader runs it, and the result fields it writes into the request
// record when the script side collects the load.

#include "native/common/Bytes.hpp"

#include <optional>
#include <string>

namespace vesk::native {

// The loader's file types; the script side names them in its constants.
enum class LoadType : int {
    Raw = 0,
    Compressed = 1,
    Rqz = 2,
    Jpeg = 3,
    HttpRaw = 4,
    HttpZ = 5,
};

struct LoadOptions {
    // Sent as If-None-Match on HTTP loads.
    std::optional<std::string> etag;
};

struct LoadContent {
    int errorNumber = 0;
    Bytes data;
    std::optional<double> scale;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> httpStatus;
    std::optional<std::string> etag;
    std::optional<int> cerrtype;
    std::optional<int> cerrno;
    std::optional<int> errln;
};

} // namespace vesk::native
