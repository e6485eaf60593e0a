#pragma once
// What players have of the stories beside the scenarios they have read: the scenarios a story's
// end opened to them, the scenes read under each scenario, and the one story run each has under
// way.

#include "devserver/db/Database.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vesk::devserver {

class PlayerStore;
struct GameData;
struct ScenarioDef;

// A story run as it starts: what it costs her, and the scenario she reads.
struct RunStart {
    std::int64_t playerId = 0;
    std::string scenarioId;
    // Her stamina after the cost; none when the story is free and her stamina stays as it is.
    std::optional<std::int64_t> stamina;
    std::int64_t nowMs = 0;
    std::int64_t keyItemId = 0;
    std::int64_t numKeys = 0;
};

class StoryStore {
public:
    // The tables come with the players' schema.
    explicit StoryStore(Database& db) : db_(db) {}

    [[nodiscard]] std::set<std::string> unlocks(std::int64_t playerId);
    [[nodiscard]] std::vector<std::string> readScenes(std::int64_t playerId, const std::string& scenarioId);
    [[nodiscard]] std::optional<std::string> currentRun(std::int64_t playerId);

    // In one transaction: the stamina and keys spent and the run recorded as her current one.
    void startRun(const RunStart& run);
    // In one transaction: her run ended, the scenario and every scene it lists read, and the
    // scenarios `opened` unlocked.
    void endRun(std::int64_t playerId, const ScenarioDef& scenario, const std::vector<std::string>& opened);

    // Opens a scenario to her, inside the caller's transaction; false when it was open already.
    bool unlock(std::int64_t playerId, const std::string& scenarioId);

    // In one transaction: `num` of her key item spent, her stock checked again inside the write;
    // false, with nothing spent, when it no longer covers them.
    [[nodiscard]] bool spendKeys(std::int64_t playerId, std::int64_t keyItemId, std::int64_t num);

    // Marks read the scenes the game data lists for each seeded read ("reads").
    void seed(const std::string& json, PlayerStore& players, const GameData& data);

private:
    void markScenesRead(std::int64_t playerId, const ScenarioDef& scenario);

    Database& db_;
};

} // namespace vesk::devserver
