#pragma once
// Faults the devserver's admin can inject into the game socket, for tests of the client.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vesk::devserver {

struct Faults {
    // Command number -> (error reply number, how many more requests get it).
    std::map<int, std::pair<int, int>> errorReplies;
    // Command number -> delay of its next replies.
    std::map<int, std::chrono::milliseconds> delays;
    // Command number -> how many more replies are dropped.
    std::map<int, int> drops;
    bool maintenance = false;
    std::optional<std::string> maintenanceMessage;
    std::int64_t clockOffsetMs = 0;
};

} // namespace vesk::devserver
