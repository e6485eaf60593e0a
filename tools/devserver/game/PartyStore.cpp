/*
 * Keeps a player's party, friends, offered assists and banner taps as rows in the devserver's
 * database. The id lists go through firstColumn, and their order comes from the SQL. swap,
 * offerAssists and recordBannerTap open their own transactions, whereas befriend writes two bare
 * rows inside the one that seed opens. The tables come from PlayerStore's migrations, and seed
 * links only players that already exist.
 */
#include "devserver/game/PartyStore.hpp"

#include "devserver/game/PlayerStore.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace vesk::devserver {
namespace {

std::int64_t asInt(const SqlValue& v)
{
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}

std::vector<std::int64_t> firstColumn(const std::vector<SqlRow>& rows)
{
    std::vector<std::int64_t> values;
    values.reserve(rows.size());
    for (const auto& row : rows) {
        values.push_back(asInt(row.front()));
    }
    return values;
}

// UIIDs are stored in upper case and matched exactly, so seed text has to pass through here before
// a lookup.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

std::vector<std::int64_t> PartyStore::party(std::int64_t playerId)
{
    return firstColumn(
        db_.query("SELECT character_id FROM party WHERE player_id = ? ORDER BY slot", {playerId}));
}

void PartyStore::swap(std::int64_t playerId, std::int64_t first, std::int64_t second)
{
    db_.transaction([&] {
        // One statement does both changes, because two updates in a row would leave both slots
        // with the same character. For 3 and 5, the row with 3 gets 5 and the other gets 3. With
        // only one of them in the party it would become a copy of the absent one, so the caller
        // must check both first.
        db_.exec("UPDATE party SET character_id = CASE character_id WHEN ? THEN ? ELSE ? END "
                 "WHERE player_id = ? AND character_id IN (?, ?)",
                 {first, second, first, playerId, first, second});
    });
}

std::vector<std::int64_t> PartyStore::friends(std::int64_t playerId)
{
    // The rowid grows with each insert, which makes it the order of befriending.
    return firstColumn(
        db_.query("SELECT friend_id FROM friends WHERE player_id = ? ORDER BY rowid", {playerId}));
}

std::vector<std::int64_t> PartyStore::strangers(std::int64_t playerId)
{
    // friend_id is NOT NULL, which matters here: a single NULL in the subquery would make NOT IN
    // reject every row.
    return firstColumn(db_.query("SELECT id FROM players WHERE id <> ? AND started = 1 AND id NOT IN "
                                 "(SELECT friend_id FROM friends WHERE player_id = ?) ORDER BY id",
                                 {playerId, playerId}));
}

void PartyStore::offerAssists(std::int64_t playerId, const std::vector<AssistOffer>& offers)
{
    db_.transaction([&] {
        // Clearing first means an empty list of offers simply withdraws the earlier ones.
        db_.exec("DELETE FROM assist_offers WHERE player_id = ?", {playerId});
        for (const auto& offer : offers) {
            // A repeated assist replaces the earlier row and moves to the end: (7,1), (8,2), (7,3)
            // is read back as (8,2), (7,3).
            db_.exec(
                "INSERT OR REPLACE INTO assist_offers(player_id, assist_id, character_id) VALUES(?, ?, ?)",
                {playerId, offer.playerId, offer.characterId});
        }
    });
}

std::vector<AssistOffer> PartyStore::assistOffers(std::int64_t playerId)
{
    std::vector<AssistOffer> offers;
    for (const auto& row :
         db_.query("SELECT assist_id, character_id FROM assist_offers WHERE player_id = ? ORDER BY rowid",
                   {playerId})) {
        offers.push_back({asInt(row[0]), asInt(row[1])});
    }
    return offers;
}

void PartyStore::recordBannerTap(std::int64_t playerId, std::int64_t nowMs)
{
    db_.transaction([&] {
        db_.exec("INSERT INTO banner_taps(player_id, tapped_ms) VALUES(?, ?)", {playerId, nowMs});
    });
}

std::int64_t PartyStore::bannerTaps(std::int64_t playerId)
{
    // COUNT(*) yields one row even with no taps, so both front() calls have a value to read.
    return asInt(
        db_.query("SELECT COUNT(*) FROM banner_taps WHERE player_id = ?", {playerId}).front().front());
}

void PartyStore::befriend(std::int64_t playerId, std::int64_t friendId)
{
    // friends() looks at player_id alone, so a friendship needs a row in each direction. OR IGNORE
    // keeps an existing row and with it its place in the order.
    db_.exec("INSERT OR IGNORE INTO friends(player_id, friend_id) VALUES(?, ?)", {playerId, friendId});
    db_.exec("INSERT OR IGNORE INTO friends(player_id, friend_id) VALUES(?, ?)", {friendId, playerId});
}

void PartyStore::seed(const std::string& json, PlayerStore& players)
{
    const auto doc = nlohmann::json::parse(json);
    for (const auto& j : doc.at("players")) {
        const auto player = players.findByUiid(upper(j.at("uiid").get<std::string>()));
        if (!player) {
            continue;
        }
        db_.transaction([&] {
            if (const auto friends = j.find("friends"); friends != j.end() && friends->is_array()) {
                for (const auto& uiid : *friends) {
                    // An entry that is not a string, or a UIID no player has, gives nullopt and is
                    // skipped.
                    const auto other =
                        uiid.is_string() ? players.findByUiid(upper(uiid.get<std::string>())) : std::nullopt;
                    // Without the id check, a player who lists her own UIID would become her own
                    // friend.
                    if (other && other->id != player->id) {
                        befriend(player->id, other->id);
                    }
                }
            }
        });
    }
}

} // namespace vesk::devserver
