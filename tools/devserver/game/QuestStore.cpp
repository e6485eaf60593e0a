/*
 * Keeps quest runs as rows of quest_runs, each found by its process id, with the battle data
 * stored as an encoded message. Both start and seed build a QuestRun and pass it to insert, find
 * turns a row back into a QuestRun, and close ends it. The row's open flag carries the state:
 * close changes only a row where it is 1, so a run ends once. The clear key and the enemy totals
 * are computed without the database, for the handlers that record clears and check a reported win.
 */
#include "devserver/game/QuestStore.hpp"

#include "devserver/Hex.hpp"
#include "devserver/game/PlayerStore.hpp"
#include "vesk/data/MessageCodec.hpp"

#include "engine/app/Error.hpp"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

namespace vesk::devserver {
namespace {

constexpr std::size_t PROCESS_ID_BYTES = 16;

// A column that holds no integer, such as NULL, reads as 0 instead of throwing.
std::int64_t asInt(const SqlValue& v)
{
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

std::string randomProcessId()
{
    std::vector<std::uint8_t> bytes(PROCESS_ID_BYTES);
    // RAND_bytes answers 1 only on success. Going on after a failure could give every run the same
    // id, made of the zeros the vector starts with.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw engine::Error("no random source for a quest run id");
    }
    return toHex(bytes);
}

// Null when the column is no blob or the message decodes to another type. The end of a run treats
// that as no enemies and no treasure.
std::shared_ptr<data::CmddChainBattleData> decodeBattleData(const SqlValue& blob)
{
    if (!std::holds_alternative<std::vector<std::uint8_t>>(blob)) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<data::CmddChainBattleData>(
        data::decodeMessage(std::get<std::vector<std::uint8_t>>(blob)));
}

// Battle data of parties of the given enemy ids, each enemy with 100 hp.
data::CmddChainBattleData battleDataOf(const nlohmann::json& parties)
{
    // The parties [[7, 7], [9]] become one party of two enemies and one of a single enemy. No
    // treasure is set.
    data::CmddChainBattleData battle;
    battle.enemyPartyList.emplace();
    for (const auto& ids : parties) {
        auto party = std::make_shared<data::CmddChainBattleEnemyParty>();
        party->enemyList.emplace();
        for (const auto& id : ids) {
            auto enemy = std::make_shared<data::CmddChainBattleEnemy>();
            // An id that is not an integer becomes 0 and still counts as an enemy.
            enemy->enemyId = id.is_number_integer() ? id.get<std::int32_t>() : 0;
            enemy->maxHp = 100;
            party->enemyList->push_back(enemy);
        }
        battle.enemyPartyList->push_back(party);
    }
    return battle;
}

} // namespace

// The returned id is the one the client has to send back to end the run.
std::string QuestStore::start(std::int64_t playerId, std::int64_t questId, std::int64_t areaId,
                              const data::CmddChainBattleData& battleData, std::int64_t nowMs)
{
    QuestRun run;
    run.processId = randomProcessId();
    run.playerId = playerId;
    run.questId = questId;
    run.areaId = areaId;
    run.startedMs = nowMs;
    insert(run, battleData);
    return run.processId;
}

// Stores the battleData argument; run.battleData is not read. The open flag, status and end time
// are not written either, so they start with the table's defaults.
void QuestStore::insert(const QuestRun& run, const data::CmddChainBattleData& battleData)
{
    db_.transaction([&] {
        db_.exec("INSERT INTO quest_runs(process_id, player_id, quest_id, area_id, battle_data, started_ms) "
                 "VALUES(?, ?, ?, ?, ?, ?)",
                 {run.processId, run.playerId, run.questId, run.areaId, data::encodeMessage(battleData),
                  run.startedMs});
    });
}

std::optional<QuestRun> QuestStore::find(const std::string& processId)
{
    const auto rows = db_.query("SELECT player_id, quest_id, area_id, battle_data, open, quest_status, "
                                "started_ms, ended_ms FROM quest_runs WHERE process_id = ?",
                                {processId});
    if (rows.empty()) {
        return std::nullopt;
    }
    // The indexes below follow the column order of the SELECT, so both must change together.
    const auto& row = rows.front();
    QuestRun run;
    run.processId = processId;
    run.playerId = asInt(row[0]);
    run.questId = asInt(row[1]);
    run.areaId = asInt(row[2]);
    run.battleData = decodeBattleData(row[3]);
    run.open = asInt(row[4]) != 0;
    run.questStatus = asInt(row[5]);
    run.startedMs = asInt(row[6]);
    run.endedMs = asInt(row[7]);
    return run;
}

bool QuestStore::close(const std::string& processId, std::int64_t questStatus, std::int64_t nowMs)
{
    bool closed = false;
    db_.transaction([&] {
        // Asked before the UPDATE, because afterwards the row no longer has open = 1. A second
        // close finds nothing, changes nothing and answers false.
        closed =
            !db_.query("SELECT 1 FROM quest_runs WHERE process_id = ? AND open = 1", {processId}).empty();
        db_.exec("UPDATE quest_runs SET open = 0, quest_status = ?, ended_ms = ? WHERE process_id = ? AND "
                 "open = 1",
                 {questStatus, nowMs, processId});
    });
    return closed;
}

// Written on a win and read by the quest list and the area locks; with another format, clears
// already stored would no longer be found.
std::string QuestStore::clearedKey(std::int64_t playerId, std::int64_t questId)
{
    return "quest_cleared:" + std::to_string(playerId) + ":" + std::to_string(questId);
}

// Adds up over all parties: [7, 7] and [7, 9] give three of enemy 7 and one of enemy 9. Null
// parties and enemies are skipped.
std::map<std::int32_t, std::int32_t> QuestStore::enemyCounts(const data::CmddChainBattleData& data)
{
    std::map<std::int32_t, std::int32_t> counts;
    if (!data.enemyPartyList) {
        return counts;
    }
    for (const auto& party : *data.enemyPartyList) {
        if (!party || !party->enemyList) {
            continue;
        }
        for (const auto& enemy : *party->enemyList) {
            if (enemy) {
                ++counts[enemy->enemyId];
            }
        }
    }
    return counts;
}

void QuestStore::seed(const std::string& json, PlayerStore& players, std::int64_t nowMs)
{
    const auto doc = nlohmann::json::parse(json);
    const auto runs = doc.find("runs");
    // A document without a runs array seeds nothing, while malformed JSON has already thrown in
    // parse.
    if (runs == doc.end() || !runs->is_array()) {
        return;
    }
    for (const auto& entry : *runs) {
        auto uiid = entry.value("uiid", std::string());
        // Player UIIDs are kept in upper case, so one written in lower case still matches.
        std::transform(uiid.begin(), uiid.end(), uiid.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        const auto player = players.findByUiid(uiid);
        // Players must be seeded before runs, or this throws.
        if (!player) {
            throw engine::Error("seeded run of no seeded player");
        }
        QuestRun run;
        run.processId = entry.value("processId", std::string());
        // A seed may fix the id so that it is known beforehand; otherwise a random one is drawn.
        if (run.processId.empty()) {
            run.processId = randomProcessId();
        }
        run.playerId = player->id;
        run.questId = entry.value("questId", std::int64_t{0});
        run.areaId = entry.value("areaId", std::int64_t{0});
        run.startedMs = nowMs;
        // Without enemyParties the run holds no enemies and can be won without sending maps.
        insert(run, battleDataOf(entry.value("enemyParties", nlohmann::json::array())));
    }
}

} // namespace vesk::devserver
