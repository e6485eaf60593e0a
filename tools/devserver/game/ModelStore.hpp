#pragma once
// What players own beyond their status: item counts, stills with the time they got them, the
// scenarios they have read and the presents waiting in their box; the balance changes of a
// stamina recovery and the gains of a won quest.

#include "devserver/db/Database.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vesk::devserver {

class PlayerStore;

// A present waiting in a player's box; its id stays below 2^53, so it travels as a double.
struct Present {
    std::int64_t id = 0;
    std::int64_t itemId = 0;
    std::int64_t category = 0;
    std::int64_t num = 0;
    std::string name;
    std::int64_t arrivedMs = 0;
    bool operator==(const Present&) const = default;
};

// What a won quest adds to a player's balances, each capped at the largest 32-bit value; her
// rank only rises.
struct Gains {
    std::int64_t golds = 0;
    std::int64_t jewels = 0;
    std::int64_t friendPoint = 0;
    std::int64_t exp = 0;
    std::int64_t rank = 0;
};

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

    // Presents oldest first.
    [[nodiscard]] std::vector<Present> presents(std::int64_t playerId);

    // The following write inside the caller's transaction.
    void addGains(std::int64_t playerId, const Gains& gains);
    void addItems(std::int64_t playerId, std::int64_t itemId, std::int64_t num);
    // Raises when no id below 2^53 is left; answers the new present's id.
    std::int64_t addPresent(std::int64_t playerId, const Present& present);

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
