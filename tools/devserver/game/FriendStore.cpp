/*
 * Reads friend slots and looks up or inserts friend requests with bound parameters, keeping
 * nothing in memory between calls.
 */
#include "devserver/game/FriendStore.hpp"

namespace vesk::devserver {

std::int64_t FriendStore::friendSlots(std::int64_t playerId)
{
    // A missing player or a non-integer value such as NULL gives 0 slots, which slotsFull treats
    // as full.
    const auto rows = db_.query("SELECT friend_slots FROM players WHERE id = ?", {playerId});
    return rows.empty() || !std::holds_alternative<std::int64_t>(rows.front().front())
               ? 0
               : std::get<std::int64_t>(rows.front().front());
}

bool FriendStore::requested(std::int64_t playerId, std::int64_t targetId)
{
    return !db_.query("SELECT 1 FROM friend_requests WHERE player_id = ? AND target_id = ?",
                      {playerId, targetId})
                .empty();
}

void FriendStore::recordRequest(std::int64_t playerId, std::int64_t targetId, std::int64_t nowMs)
{
    // Does not look for an earlier request itself; offerFriend asks requested() first.
    db_.exec("INSERT INTO friend_requests(player_id, target_id, requested_ms) VALUES(?, ?, ?)",
             {playerId, targetId, nowMs});
}

} // namespace vesk::devserver
