#pragma once
// The quest runs in the devserver's database: each run's id (random, not guessable), its player,
// quest and area, the battle data sent at its start, whether it is still open and its times.

#include "devserver/db/Database.hpp"
#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vesk::devserver {

class PlayerStore;

struct QuestRun {
    std::string processId;
    std::int64_t playerId = 0;
    std::int64_t questId = 0;
    std::int64_t areaId = 0;
    std::shared_ptr<data::CmddChainBattleData> battleData;
    bool open = true;
    // The status the run was closed with, 0 while open.
    std::int64_t questStatus = 0;
    std::int64_t startedMs = 0;
    std::int64_t endedMs = 0;
};

class QuestStore {
public:
    explicit QuestStore(Database& db) : db_(db) {}

    // A new open run with a fresh random id, in one transaction; answers the id.
    std::string start(std::int64_t playerId, std::int64_t questId, std::int64_t areaId,
                      const data::CmddChainBattleData& battleData, std::int64_t nowMs);
    [[nodiscard]] std::optional<QuestRun> find(const std::string& processId);
    // Closes an open run, in one transaction; false when it was not open.
    bool close(const std::string& processId, std::int64_t questStatus, std::int64_t nowMs);

    // Each seeded "runs" entry: {"uiid", "processId" (random when absent), "questId", "areaId",
    // "enemyParties": [[enemy ids of a party], ...]}, opened for the seeded player of that UIID.
    void seed(const std::string& json, PlayerStore& players, std::int64_t nowMs);

    // The settings key that records her clear of a quest.
    [[nodiscard]] static std::string clearedKey(std::int64_t playerId, std::int64_t questId);

    // Enemy id to how many of it the battle data holds.
    [[nodiscard]] static std::map<std::int32_t, std::int32_t>
    enemyCounts(const data::CmddChainBattleData& data);

private:
    void insert(const QuestRun& run, const data::CmddChainBattleData& battleData);
    Database& db_;
};

} // namespace vesk::devserver
