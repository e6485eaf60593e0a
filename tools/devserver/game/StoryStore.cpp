/*
 * Keeps each player's story progress in database tables: unlocked scenarios, scenes read and the
 * single run under way. A start pays its cost and records the run in one transaction; an end
 * removes the run and stores the reads and unlocks in another, so neither is left half done.
 * Inserts that may repeat ignore rows already there.
 */
#include "devserver/game/StoryStore.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/PlayerStore.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vesk::devserver {
namespace {

std::vector<std::string> textColumn(const std::vector<SqlRow>& rows)
{
    std::vector<std::string> texts;
    for (const auto& row : rows) {
        // Looks at the first column only; a value that is not text, such as NULL, is dropped.
        if (std::holds_alternative<std::string>(row[0])) {
            texts.push_back(std::get<std::string>(row[0]));
        }
    }
    return texts;
}

} // namespace

std::set<std::string> StoryStore::unlocks(std::int64_t playerId)
{
    const auto ids =
        textColumn(db_.query("SELECT scenario_id FROM story_unlocks WHERE player_id = ?", {playerId}));
    return {ids.begin(), ids.end()};
}

std::vector<std::string> StoryStore::readScenes(std::int64_t playerId, const std::string& scenarioId)
{
    return textColumn(
        db_.query("SELECT scene_id FROM story_scene_reads WHERE player_id = ? AND scenario_id = ? "
                  "ORDER BY scene_id",
                  {playerId, scenarioId}));
}

std::optional<std::string> StoryStore::currentRun(std::int64_t playerId)
{
    const auto ids =
        textColumn(db_.query("SELECT scenario_id FROM story_runs WHERE player_id = ?", {playerId}));
    // No row means no story under way.
    return ids.empty() ? std::nullopt : std::optional(ids.front());
}

void StoryStore::startRun(const RunStart& run)
{
    db_.transaction([&] {
        // The stamina and its timestamp change together, because the value holds for that moment.
        if (run.stamina) {
            db_.exec("UPDATE players SET stamina = ?, stamina_at_ms = ? WHERE id = ?",
                     {*run.stamina, run.nowMs, run.playerId});
        }
        // The update does not look at the stock; the caller must have found enough keys, as
        // judgeStart does.
        if (run.numKeys > 0) {
            db_.exec("UPDATE player_items SET num = num - ? WHERE player_id = ? AND item_id = ?",
                     {run.numKeys, run.playerId, run.keyItemId});
        }
        // One row for each player: starting another story replaces an unfinished run instead of
        // adding a second, and the cost already paid for it is not returned.
        db_.exec(
            "INSERT INTO story_runs(player_id, scenario_id) VALUES(?, ?) ON CONFLICT(player_id) DO UPDATE "
            "SET scenario_id = excluded.scenario_id",
            {run.playerId, run.scenarioId});
    });
}

void StoryStore::endRun(std::int64_t playerId, const ScenarioDef& scenario,
                        const std::vector<std::string>& opened)
{
    db_.transaction([&] {
        db_.exec("DELETE FROM story_runs WHERE player_id = ?", {playerId});
        db_.exec("INSERT OR IGNORE INTO story_reads(player_id, scenario_id) VALUES(?, ?)",
                 {playerId, scenario.id});
        // Marks every scene the definition lists, whether or not she reached it in this run.
        markScenesRead(playerId, scenario);
        for (const auto& id : opened) {
            db_.exec("INSERT OR IGNORE INTO story_unlocks(player_id, scenario_id) VALUES(?, ?)",
                     {playerId, id});
        }
    });
}

bool StoryStore::unlock(std::int64_t playerId, const std::string& scenarioId)
{
    // Looked up first so that the result can tell a new unlock from an old one.
    if (unlocks(playerId).contains(scenarioId)) {
        return false;
    }
    db_.exec("INSERT INTO story_unlocks(player_id, scenario_id) VALUES(?, ?)", {playerId, scenarioId});
    return true;
}

bool StoryStore::spendKeys(std::int64_t playerId, std::int64_t keyItemId, std::int64_t num)
{
    // Nothing to pay counts as paid, even when she has no row for that item.
    if (num <= 0) {
        return true;
    }
    bool spent = false;
    db_.transaction([&] {
        // Read in the same transaction as the update. With 3 in stock, spending 2 leaves 1, while
        // asking for 4 changes nothing and answers false.
        const auto rows = db_.query("SELECT num FROM player_items WHERE player_id = ? AND item_id = ?",
                                    {playerId, keyItemId});
        const auto* stock = rows.empty() ? nullptr : std::get_if<std::int64_t>(&rows.front().at(0));
        if (stock == nullptr || *stock < num) {
            // Leaves the lambda only; the method still returns, with spent false.
            return;
        }
        db_.exec("UPDATE player_items SET num = num - ? WHERE player_id = ? AND item_id = ?",
                 {num, playerId, keyItemId});
        spent = true;
    });
    return spent;
}

void StoryStore::seed(const std::string& text, PlayerStore& players, const GameData& data)
{
    const auto doc = nlohmann::json::parse(text);
    for (const auto& j : doc.at("players")) {
        std::string uiid = j.at("uiid").get<std::string>();
        // Seeded ids may be in any case: "ab12" is looked up as "AB12". The unsigned char keeps
        // negative values away from toupper, which is undefined for them.
        std::transform(uiid.begin(), uiid.end(), uiid.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        const auto player = players.findByUiid(uiid);
        const auto reads = j.find("reads");
        // Players not in the store and entries without a "reads" array are passed over, whereas a
        // missing "players" or "uiid" throws.
        if (!player || reads == j.end() || !reads->is_array()) {
            continue;
        }
        db_.transaction([&] {
            for (const auto& id : *reads) {
                // Entries that are not strings or name no known scenario are skipped. Only the
                // scenes are marked here; the read of the scenario itself is not stored.
                if (const auto* scenario = id.is_string() ? data.scenario(id.get<std::string>()) : nullptr) {
                    markScenesRead(player->id, *scenario);
                }
            }
        });
    }
}

// Opens no transaction of its own; endRun and seed both call it inside theirs.
void StoryStore::markScenesRead(std::int64_t playerId, const ScenarioDef& scenario)
{
    for (const auto& scene : scenario.scenes) {
        db_.exec("INSERT OR IGNORE INTO story_scene_reads(player_id, scenario_id, scene_id) VALUES(?, ?, ?)",
                 {playerId, scenario.id, scene});
    }
}

} // namespace vesk::devserver
