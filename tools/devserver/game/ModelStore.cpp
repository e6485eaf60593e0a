/*
 * Reads and writes a player's items, stills, read scenarios, presents and balances through SQL on
 * the shared database. Row cells of an unexpected type become 0 or an empty string, or are
 * skipped, rather than raising an error. The two stamina methods open their own transaction, while
 * the gain, item and present writers run bare statements so that a caller can group them. seed
 * fills the tables from JSON for players that PlayerStore already finds, so the players must be
 * seeded first.
 */
#include "devserver/game/ModelStore.hpp"

#include "devserver/game/PlayerStore.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vesk::devserver {
namespace {

// Sums are made in SQLite's 64-bit integers and cut to this afterwards, so 2147483600 plus 100 is
// stored as 2147483647.
constexpr std::int64_t BALANCE_CAP = 2147483647;

// A NULL or a cell of another type reads as 0; the index must be one of the columns the query
// selected.
std::int64_t intAt(const SqlRow& row, std::size_t i)
{
    return std::holds_alternative<std::int64_t>(row[i]) ? std::get<std::int64_t>(row[i]) : 0;
}

std::string textAt(const SqlRow& row, std::size_t i)
{
    return std::holds_alternative<std::string>(row[i]) ? std::get<std::string>(row[i]) : "";
}

// The second column of two-column rows by the first.
std::map<std::int64_t, std::int64_t> columnsByFirst(const std::vector<SqlRow>& rows)
{
    std::map<std::int64_t, std::int64_t> map;
    for (const auto& row : rows) {
        // A repeated first column would overwrite the earlier row, but the primary keys allow one
        // row per player and item or still, so nothing is lost.
        map[intAt(row, 0)] = intAt(row, 1);
    }
    return map;
}

} // namespace

std::int64_t ModelStore::itemCount(std::int64_t playerId, std::int64_t itemId)
{
    const auto rows =
        db_.query("SELECT num FROM player_items WHERE player_id = ? AND item_id = ?", {playerId, itemId});
    // A missing row and a row with num 0 look the same to the caller.
    return rows.empty() ? 0 : intAt(rows.front(), 0);
}

std::map<std::int64_t, std::int64_t> ModelStore::itemCounts(std::int64_t playerId)
{
    return columnsByFirst(db_.query("SELECT item_id, num FROM player_items WHERE player_id = ?", {playerId}));
}

std::map<std::int64_t, std::int64_t> ModelStore::stills(std::int64_t playerId)
{
    return columnsByFirst(
        db_.query("SELECT still_id, date_ms FROM player_stills WHERE player_id = ?", {playerId}));
}

std::set<std::string> ModelStore::reads(std::int64_t playerId)
{
    std::set<std::string> read;
    for (const auto& row : db_.query("SELECT scenario_id FROM story_reads WHERE player_id = ?", {playerId})) {
        if (std::holds_alternative<std::string>(row[0])) {
            read.insert(std::get<std::string>(row[0]));
        }
    }
    return read;
}

std::vector<Present> ModelStore::presents(std::int64_t playerId)
{
    std::vector<Present> presents;
    // SQLite gives a new row one more than the largest id in the table, so ordering by id gives
    // the order of insertion; arrived_ms plays no part in it.
    for (const auto& row : db_.query("SELECT id, item_id, category, num, name, arrived_ms FROM presents "
                                     "WHERE player_id = ? ORDER BY id",
                                     {playerId})) {
        presents.push_back(
            {intAt(row, 0), intAt(row, 1), intAt(row, 2), intAt(row, 3), textAt(row, 4), intAt(row, 5)});
    }
    return presents;
}

void ModelStore::addGains(std::int64_t playerId, const Gains& gains)
{
    // Each amount is bound together with its cap, so the pairs must stay in step with the
    // placeholders. gains.rank is a rank to reach and not an increase: at rank 7 a gain of 5
    // leaves 7, and the default 0 changes nothing.
    db_.exec("UPDATE players SET golds = MIN(golds + ?, ?), jewels = MIN(jewels + ?, ?), "
             "friend_point = MIN(friend_point + ?, ?), exp = MIN(exp + ?, ?), rank = MAX(rank, ?) "
             "WHERE id = ?",
             {gains.golds, BALANCE_CAP, gains.jewels, BALANCE_CAP, gains.friendPoint, BALANCE_CAP, gains.exp,
              BALANCE_CAP, gains.rank, playerId});
}

void ModelStore::addItems(std::int64_t playerId, std::int64_t itemId, std::int64_t num)
{
    // The first MIN caps a new row and the second caps the sum, where excluded.num is the amount
    // already capped: 2147483000 held plus 1000 ends at 2147483647.
    db_.exec("INSERT INTO player_items(player_id, item_id, num) VALUES(?, ?, MIN(?, ?)) "
             "ON CONFLICT(player_id, item_id) DO UPDATE SET num = MIN(num + excluded.num, ?)",
             {playerId, itemId, num, BALANCE_CAP, BALANCE_CAP});
}

std::int64_t ModelStore::addPresent(std::int64_t playerId, const Present& present)
{
    // present.id is ignored, since leaving the column out lets SQLite choose the id. The table's
    // CHECKs refuse an id of 2^53 or more and a num below 1.
    db_.exec("INSERT INTO presents(player_id, item_id, category, num, name, arrived_ms) "
             "VALUES(?, ?, ?, ?, ?, ?)",
             {playerId, present.itemId, present.category, present.num, present.name, present.arrivedMs});
    return db_.lastInsertId();
}

void ModelStore::spendItemForStamina(std::int64_t playerId, std::int64_t itemId, std::int64_t stamina,
                                     std::int64_t nowMs)
{
    db_.transaction([&] {
        // This goes first: for a row at 0 the subtraction gives -1, which CHECK (num >= 0) refuses
        // before the stamina is touched.
        db_.exec("UPDATE player_items SET num = num - 1 WHERE player_id = ? AND item_id = ?",
                 {playerId, itemId});
        // The time must change together with the amount, because staminaAt counts recovery from
        // it; an old time would credit the same periods twice.
        db_.exec("UPDATE players SET stamina = ?, stamina_at_ms = ? WHERE id = ?",
                 {stamina, nowMs, playerId});
    });
}

void ModelStore::setJewelsAndStamina(std::int64_t playerId, std::int64_t jewels, std::int64_t stamina,
                                     std::int64_t nowMs)
{
    db_.transaction([&] {
        // The jewels are an absolute balance, so the caller must have worked it out from the
        // current row.
        db_.exec("UPDATE players SET jewels = ?, stamina = ?, stamina_at_ms = ? WHERE id = ?",
                 {jewels, stamina, nowMs, playerId});
    });
}

void ModelStore::seed(const std::string& text, PlayerStore& players, std::int64_t nowMs, SeedMode mode)
{
    const auto doc = nlohmann::json::parse(text);
    for (const auto& j : doc.at("players")) {
        std::string uiid = j.at("uiid").get<std::string>();
        // PlayerStore::seed stores UIIDs in upper case and SQL compares them exactly. The lambda
        // takes unsigned char because std::toupper is undefined for negative values.
        std::transform(uiid.begin(), uiid.end(), uiid.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        const auto player = players.findByUiid(uiid);
        if (!player) {
            continue;
        }
        // With one transaction per player, an entry that throws leaves the players handled before
        // it committed.
        db_.transaction([&] {
            if (const auto items = j.find("items"); items != j.end() && items->is_object()) {
                // JSON object keys are strings, so the item id has to be parsed from text.
                for (const auto& [id, num] : items->items()) {
                    // In Keep mode OR IGNORE skips an existing row and also a negative count; in
                    // Set mode a negative count breaks the CHECK and raises.
                    db_.exec(
                        mode == SeedMode::Set
                            ? "INSERT INTO player_items(player_id, item_id, num) VALUES(?, ?, ?) "
                              "ON CONFLICT(player_id, item_id) DO UPDATE SET num = excluded.num"
                            : "INSERT OR IGNORE INTO player_items(player_id, item_id, num) VALUES(?, ?, ?)",
                        {player->id, std::stoll(id), num.get<std::int64_t>()});
                }
            }
            // nowMs restarts the recovery clock, so the seeded amount counts as of this moment.
            if (const auto stamina = j.find("stamina"); mode == SeedMode::Set && stamina != j.end()) {
                db_.exec("UPDATE players SET stamina = ?, stamina_at_ms = ? WHERE id = ?",
                         {stamina->get<std::int64_t>(), nowMs, player->id});
            }
            if (const auto stills = j.find("stills"); stills != j.end() && stills->is_array()) {
                for (const auto& id : *stills) {
                    // A still she already has keeps its first date.
                    db_.exec(
                        "INSERT OR IGNORE INTO player_stills(player_id, still_id, date_ms) VALUES(?, ?, ?)",
                        {player->id, id.get<std::int64_t>(), nowMs});
                }
            }
            if (const auto reads = j.find("reads"); reads != j.end() && reads->is_array()) {
                for (const auto& id : *reads) {
                    db_.exec("INSERT OR IGNORE INTO story_reads(player_id, scenario_id) VALUES(?, ?)",
                             {player->id, id.get<std::string>()});
                }
            }
        });
    }
}

} // namespace vesk::devserver
