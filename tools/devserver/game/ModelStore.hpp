#pragma once
// What players own beyond their status: item counts, stills with the time they got them, and
// the scenarios they have read; and the balance changes of a stamina recovery.

#include "devserver/db/Database.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace vesk::devserver {

class PlayerStore;

class ModelStore {
public:
    // The tables come with the players' schema.
    explicit ModelStore(Database& db) : db_(db) {}

    [[nodiscard]] std::int64_t itemCount(std::int64_t playerId, std::int64_t itemId);
    // Item id to count, for every item the player has a row of.
    [[nodiscard]] std::map<std::int64_t, std::int64_t> itemCounts(std::int64_t playerId);
    // Still id to the time it was got, in ms since the epoch.
    [[nodiscard]] std::map<std::int64_t, std::int64_t> stills(std::int64_t playerId);
    [[nodiscard]] std::set<std::string> reads(std::int64_t playerId);

    // In one transaction: one item fewer (refused when none is left) and the new stamina.
    void spendItemForStamina(std::int64_t playerId, std::int64_t itemId, std::int64_t stamina,
                             std::int64_t nowMs);
    // In one transaction: the new jewel balance and stamina.
    void setJewelsAndStamina(std::int64_t playerId, std::int64_t jewels, std::int64_t stamina,
                             std::int64_t nowMs);

    // Keep adds only what a player lacks, so a restart changes nothing; Set also puts her item
    // counts and her "stamina" at the seed's.
    enum class SeedMode { Keep, Set };
    // Adds the "items", "stills" and "reads" of each seeded player that lack a row.
    void seed(const std::string& json, PlayerStore& players, std::int64_t nowMs,
              SeedMode mode = SeedMode::Keep);

private:
    Database& db_;
};

} // namespace vesk::devserver
