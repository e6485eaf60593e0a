#pragma once
// The device facts that analytics reads, filled once by start-up (by hand in tests).

#include <string>

namespace vesk::metrics {

struct TrackerContext {
    // "iOS", "Android" or "Other".
    std::string osWord = "Other";
    std::string appVersion;
    std::string deviceModel;
    // The full OS version, for example "10.3.1".
    std::string osVersion;
    // Android build properties; "" when not found.
    std::string osReleaseVersion;
    std::string productModel;
    std::string buildId;
};

} // namespace vesk::metrics
