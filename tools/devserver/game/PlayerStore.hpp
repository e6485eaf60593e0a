#pragma once
// Players, their statuses and characters in the devserver's database, bound to device UIIDs.

#include "devserver/db/Database.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vesk::devserver {

struct CharacterRow {
    std::int64_t characterId = 0;
    std::int64_t level = 1;
    std::int64_t exp = 0;
    std::int64_t hp = 0;
    std::int64_t atk = 0;
    std::int64_t cost = 0;
    std::int64_t color = 0;
    std::string name;
    std::int64_t costumeId = 0; // worn costume, 0 for none
};

struct PlayerRow {
    std::int64_t id = 0;
    std::string uiid; // UID text, upper case; empty when no device is bound
    std::int64_t platform = 0;
    std::string name;
    std::string nickname;
    std::string givenName;
    std::int64_t birthMonth = 0;
    std::int64_t birthDay = 0;
    std::int64_t createdMs = 0;
    // False from a sign-up until the player's first accepted game start.
    bool started = true;
    std::int64_t rank = 1;
    std::int64_t exp = 0;
    std::int64_t jewels = 0;
    std::int64_t golds = 0;
    std::int64_t stamina = 0;
    std::int64_t maxStamina = 30;
    std::int64_t staminaAtMs = 0;
    std::int64_t friendPoint = 0;
    std::string message;
    std::vector<CharacterRow> characters;
    // Character ids by slot for a new player; empty gives characters 1 to 5.
    std::vector<std::int64_t> party;
    // Item id to count, written with a new player.
    std::map<std::int64_t, std::int64_t> items;
};

// Stamina recovers one point per period of the server clock, up to the maximum.
struct Stamina {
    static constexpr std::int64_t RECOVERY_MS = 300000;
    std::int64_t current = 0;
    std::int64_t timeToRecoverMs = 0; // until full; 0 when full
};
[[nodiscard]] Stamina staminaAt(const PlayerRow& player, std::int64_t nowMs);

class PlayerStore {
public:
    explicit PlayerStore(Database& db);

    [[nodiscard]] std::optional<PlayerRow> findByUiid(const std::string& uiid);
    [[nodiscard]] std::optional<PlayerRow> find(std::int64_t id);
    // Adds a player with its characters, in one transaction; answers its id.
    std::int64_t create(const PlayerRow& player);
    // Loads players from a seed file's JSON text, skipping UIIDs that already have one.
    void seed(const std::string& json, std::int64_t nowMs);
    [[nodiscard]] std::int64_t count();

    // The sign-up values of a player that has not started yet, in one transaction.
    void updateSignUp(const PlayerRow& player);
    void markStarted(std::int64_t id);
    // Binds the device to the player: the device's former player and the player's former device
    // are unbound. Runs inside the caller's transaction.
    void rebind(std::int64_t id, const std::string& uiid, std::int64_t platform);

    // Runs fn in one transaction of the players' database (a savepoint inside another).
    void inTransaction(const std::function<void()>& fn) { db_.transaction(fn); }

    [[nodiscard]] std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

private:
    void loadCharacters(PlayerRow& player);
    Database& db_;
};

} // namespace vesk::devserver
