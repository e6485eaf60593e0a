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
    // How many more game starts (10000) answer status 1.
    int refusedGameStarts = 0;
    // The status that the next registrations (10110) answer without registering, and how many.
    std::uint32_t registerStatus = 0;
    int forcedRegisters = 0;
    // How many more accepted transfers (10210) answer a transferData that is not a JSON object,
    // changing nothing.
    int malformedTransfers = 0;
    // Command number -> (the status its next replies answer without changing anything, how many).
    std::map<int, std::pair<std::uint32_t, int>> replyStatuses;
};

// Takes one of a fault's remaining uses; false when none is left.
[[nodiscard]] inline bool takeOne(int& remaining)
{
    if (remaining <= 0) {
        return false;
    }
    --remaining;
    return true;
}

// Takes one use of the status set for a command's replies; none when no use is left.
[[nodiscard]] inline std::optional<std::uint32_t> takeReplyStatus(Faults& faults, int cmd)
{
    const auto it = faults.replyStatuses.find(cmd);
    if (it == faults.replyStatuses.end() || !takeOne(it->second.second)) {
        return std::nullopt;
    }
    return it->second.first;
}

} // namespace vesk::devserver
