#pragma once
// The friend requests players sent, and the friend slots each player's friends must fit in, in
// the devserver's database.

#include "devserver/db/Database.hpp"

#include <cstdint>

namespace vesk::devserver {

class FriendStore {
public:
    // The tables come with the players' schema.
    explicit FriendStore(Database& db) : db_(db) {}

    [[nodiscard]] std::int64_t friendSlots(std::int64_t playerId);
    [[nodiscard]] bool requested(std::int64_t playerId, std::int64_t targetId);
    // Inside the caller's transaction.
    void recordRequest(std::int64_t playerId, std::int64_t targetId, std::int64_t nowMs);

private:
    Database& db_;
};

} // namespace vesk::devserver
