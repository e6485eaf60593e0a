/*
 * Defines the database schema and stores the player rows. Constructing a PlayerStore runs the
 * migrations, which also make the tables that ModelStore and PartyStore query, so it has to come
 * before their use. Lookups turn a row into a PlayerRow through a fixed column order and then add
 * the characters. seed builds a PlayerRow from JSON and hands it to create, which writes the
 * player with her characters, party and items in one transaction. staminaAt works recovery out
 * from a stored amount and time, so no write is needed as time passes.
 */
#include "devserver/game/PlayerStore.hpp"

#include "devserver/game/PartyStore.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vesk::devserver {
namespace {

// Order matters, as later entries build on earlier tables: the third rebuilds players, and the
// last two add columns to it. An entry can run only once per database, because CREATE TABLE and
// ADD COLUMN fail when repeated, so a schema change belongs in a new entry at the end. The third
// copies players into a new table because SQLite's ALTER TABLE has long lacked a way to lift NOT
// NULL from a column. Players copied there count as started and get the migration's time as
// created_ms, with seconds turned into milliseconds.
const std::vector<std::string> MIGRATIONS = {
    R"(CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL);
       CREATE TABLE players(
         id INTEGER PRIMARY KEY, uiid TEXT NOT NULL UNIQUE, platform INTEGER NOT NULL DEFAULT 0,
         name TEXT NOT NULL, nickname TEXT NOT NULL DEFAULT '', given_name TEXT NOT NULL DEFAULT '',
         rank INTEGER NOT NULL DEFAULT 1, exp INTEGER NOT NULL DEFAULT 0,
         jewels INTEGER NOT NULL DEFAULT 0 CHECK (jewels >= 0), golds INTEGER NOT NULL DEFAULT 0 CHECK (golds >= 0),
         stamina INTEGER NOT NULL DEFAULT 0, max_stamina INTEGER NOT NULL DEFAULT 30,
         stamina_at_ms INTEGER NOT NULL DEFAULT 0, friend_point INTEGER NOT NULL DEFAULT 0,
         message TEXT NOT NULL DEFAULT '');
       CREATE TABLE characters(
         player_id INTEGER NOT NULL REFERENCES players(id), character_id INTEGER NOT NULL,
         name TEXT NOT NULL DEFAULT '', level INTEGER NOT NULL DEFAULT 1, exp INTEGER NOT NULL DEFAULT 0,
         hp INTEGER NOT NULL DEFAULT 0, atk INTEGER NOT NULL DEFAULT 0, cost INTEGER NOT NULL DEFAULT 0,
         color INTEGER NOT NULL DEFAULT 0, costume_id INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY(player_id, character_id));)",
    R"(CREATE TABLE player_items(
         player_id INTEGER NOT NULL REFERENCES players(id), item_id INTEGER NOT NULL,
         num INTEGER NOT NULL CHECK (num >= 0), PRIMARY KEY(player_id, item_id));
       CREATE TABLE player_stills(
         player_id INTEGER NOT NULL REFERENCES players(id), still_id INTEGER NOT NULL,
         date_ms INTEGER NOT NULL, PRIMARY KEY(player_id, still_id));
       CREATE TABLE story_reads(
         player_id INTEGER NOT NULL REFERENCES players(id), scenario_id TEXT NOT NULL,
         PRIMARY KEY(player_id, scenario_id));)",
    // A device may be unbound (a transfer moves its player); sign-up values; transfer codes,
    // kept by their SHA-256 only.
    R"(CREATE TABLE players_new(
         id INTEGER PRIMARY KEY, uiid TEXT UNIQUE, platform INTEGER NOT NULL DEFAULT 0,
         name TEXT NOT NULL, nickname TEXT NOT NULL DEFAULT '', given_name TEXT NOT NULL DEFAULT '',
         birth_month INTEGER NOT NULL DEFAULT 0, birth_day INTEGER NOT NULL DEFAULT 0,
         rank INTEGER NOT NULL DEFAULT 1, exp INTEGER NOT NULL DEFAULT 0,
         jewels INTEGER NOT NULL DEFAULT 0 CHECK (jewels >= 0), golds INTEGER NOT NULL DEFAULT 0 CHECK (golds >= 0),
         stamina INTEGER NOT NULL DEFAULT 0, max_stamina INTEGER NOT NULL DEFAULT 30,
         stamina_at_ms INTEGER NOT NULL DEFAULT 0, friend_point INTEGER NOT NULL DEFAULT 0,
         message TEXT NOT NULL DEFAULT '', created_ms INTEGER NOT NULL DEFAULT 0,
         started INTEGER NOT NULL DEFAULT 1);
       INSERT INTO players_new(id, uiid, platform, name, nickname, given_name, rank, exp, jewels, golds,
         stamina, max_stamina, stamina_at_ms, friend_point, message, created_ms)
         SELECT id, uiid, platform, name, nickname, given_name, rank, exp, jewels, golds, stamina,
           max_stamina, stamina_at_ms, friend_point, message, CAST(strftime('%s', 'now') AS INTEGER) * 1000
         FROM players;
       DROP TABLE players;
       ALTER TABLE players_new RENAME TO players;
       CREATE TABLE transfer_codes(
         hash BLOB PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id), data TEXT NOT NULL,
         issued_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL, used_ms INTEGER);
       CREATE INDEX transfer_codes_player ON transfer_codes(player_id);)",
    // The party of five by slot (slot 0 leads; existing players get characters 1 to 5), banner
    // taps, friends, and the assists last offered to a player with the character each one lends.
    R"(CREATE TABLE party(
         player_id INTEGER NOT NULL REFERENCES players(id), slot INTEGER NOT NULL CHECK (slot BETWEEN 0 AND 4),
         character_id INTEGER NOT NULL, PRIMARY KEY(player_id, slot));
       INSERT INTO party(player_id, slot, character_id)
         WITH slots(s) AS (VALUES (0), (1), (2), (3), (4)) SELECT id, s, s + 1 FROM players, slots;
       CREATE TABLE banner_taps(
         player_id INTEGER NOT NULL REFERENCES players(id), tapped_ms INTEGER NOT NULL);
       CREATE TABLE friends(
         player_id INTEGER NOT NULL REFERENCES players(id), friend_id INTEGER NOT NULL REFERENCES players(id),
         PRIMARY KEY(player_id, friend_id));
       CREATE TABLE assist_offers(
         player_id INTEGER NOT NULL REFERENCES players(id), assist_id INTEGER NOT NULL REFERENCES players(id),
         character_id INTEGER NOT NULL, PRIMARY KEY(player_id, assist_id));)",
    // The scenarios a story's end opened to a player, the scenes read under each scenario, and
    // the one story run under way.
    R"(CREATE TABLE story_unlocks(
         player_id INTEGER NOT NULL REFERENCES players(id), scenario_id TEXT NOT NULL,
         PRIMARY KEY(player_id, scenario_id));
       CREATE TABLE story_scene_reads(
         player_id INTEGER NOT NULL REFERENCES players(id), scenario_id TEXT NOT NULL,
         scene_id TEXT NOT NULL, PRIMARY KEY(player_id, scenario_id, scene_id));
       CREATE TABLE story_runs(
         player_id INTEGER PRIMARY KEY REFERENCES players(id), scenario_id TEXT NOT NULL);)",
    // The quest runs: a random id per run, its player, quest and area, the battle data sent at its
    // start, open until its end was reported, and the status it ended with.
    R"(CREATE TABLE quest_runs(
         process_id TEXT PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),
         quest_id INTEGER NOT NULL, area_id INTEGER NOT NULL, battle_data BLOB NOT NULL,
         open INTEGER NOT NULL DEFAULT 1, quest_status INTEGER NOT NULL DEFAULT 0,
         started_ms INTEGER NOT NULL, ended_ms INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX quest_runs_player ON quest_runs(player_id);)",
    // Presents waiting in a player's box, under ids that a double holds exactly; each player's
    // friend slots, 20 at start; the friend requests each player sent and when.
    R"(CREATE TABLE presents(
         id INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 9007199254740991),
         player_id INTEGER NOT NULL REFERENCES players(id), item_id INTEGER NOT NULL,
         category INTEGER NOT NULL, num INTEGER NOT NULL CHECK (num > 0), name TEXT NOT NULL DEFAULT '',
         arrived_ms INTEGER NOT NULL);
       CREATE INDEX presents_player ON presents(player_id);
       ALTER TABLE players ADD COLUMN friend_slots INTEGER NOT NULL DEFAULT 20;
       CREATE TABLE friend_requests(
         player_id INTEGER NOT NULL REFERENCES players(id), target_id INTEGER NOT NULL REFERENCES players(id),
         requested_ms INTEGER NOT NULL, PRIMARY KEY(player_id, target_id));)",
    // Each player's login-bonus cards with the days stamped and the server day of the last stamp;
    // the mails sent to her alone and the mails she read; the pop-ups waiting for her next home
    // visit; the server day of her last fortune.
    R"(CREATE TABLE login_bonus_cards(
         player_id INTEGER NOT NULL REFERENCES players(id), card_id INTEGER NOT NULL,
         days INTEGER NOT NULL DEFAULT 0 CHECK (days >= 0), last_day INTEGER NOT NULL DEFAULT -1,
         PRIMARY KEY(player_id, card_id));
       CREATE TABLE player_mails(
         player_id INTEGER NOT NULL REFERENCES players(id), mail_id INTEGER NOT NULL,
         type INTEGER NOT NULL, view_type INTEGER NOT NULL, title TEXT NOT NULL DEFAULT '',
         body TEXT NOT NULL DEFAULT '', title_image TEXT NOT NULL DEFAULT '',
         body_image TEXT NOT NULL DEFAULT '', body_link TEXT NOT NULL DEFAULT '',
         created_ms INTEGER NOT NULL, PRIMARY KEY(player_id, mail_id));
       CREATE TABLE mail_reads(
         player_id INTEGER NOT NULL REFERENCES players(id), mail_id INTEGER NOT NULL,
         PRIMARY KEY(player_id, mail_id));
       CREATE TABLE home_popups(
         id INTEGER PRIMARY KEY, player_id INTEGER NOT NULL REFERENCES players(id),
         kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 4), category INTEGER NOT NULL DEFAULT 0,
         story_name TEXT NOT NULL DEFAULT '', points INTEGER NOT NULL DEFAULT 0,
         assists INTEGER NOT NULL DEFAULT 0, character_id INTEGER NOT NULL DEFAULT 0,
         previous_lv INTEGER NOT NULL DEFAULT 0, current_lv INTEGER NOT NULL DEFAULT 0,
         voice_file TEXT NOT NULL DEFAULT '');
       CREATE INDEX home_popups_player ON home_popups(player_id);
       ALTER TABLE players ADD COLUMN fortune_day INTEGER NOT NULL DEFAULT -1;)",
};

std::int64_t asInt(const SqlValue& v)
{
    return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : 0;
}
// A player without a bound device has a NULL uiid, which comes out as an empty string; create
// turns it back into NULL.
std::string asText(const SqlValue& v)
{
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

// toPlayer reads these columns by position, 0 for id up to 18 for started. A column added in the
// middle shifts all later ones, so append it and extend toPlayer in the same change.
const char* PLAYER_COLUMNS =
    "id, uiid, platform, name, nickname, given_name, rank, exp, jewels, golds, stamina, "
    "max_stamina, stamina_at_ms, friend_point, message, birth_month, birth_day, created_ms, started";

// Fills only the columns of players. The characters are added by loadCharacters, and the party and
// items lists stay as PlayerRow starts them, since the lookups here do not load them.
PlayerRow toPlayer(const SqlRow& r)
{
    PlayerRow p;
    p.id = asInt(r[0]);
    p.uiid = asText(r[1]);
    p.platform = asInt(r[2]);
    p.name = asText(r[3]);
    p.nickname = asText(r[4]);
    p.givenName = asText(r[5]);
    p.rank = asInt(r[6]);
    p.exp = asInt(r[7]);
    p.jewels = asInt(r[8]);
    p.golds = asInt(r[9]);
    p.stamina = asInt(r[10]);
    p.maxStamina = asInt(r[11]);
    p.staminaAtMs = asInt(r[12]);
    p.friendPoint = asInt(r[13]);
    p.message = asText(r[14]);
    p.birthMonth = asInt(r[15]);
    p.birthDay = asInt(r[16]);
    p.createdMs = asInt(r[17]);
    p.started = asInt(r[18]) != 0;
    return p;
}

// contains has to come first, because operator[] on a const json object requires the key to exist.
// A value of another kind, such as "5" or 5.5, gives the fallback instead of an error.
std::int64_t intOr(const nlohmann::json& j, const char* key, std::int64_t fallback)
{
    return j.contains(key) && j[key].is_number_integer() ? j[key].get<std::int64_t>() : fallback;
}

// A missing key and a value that is not a string both give an empty string, so a seed cannot tell
// them apart from a name left blank.
std::string textOr(const nlohmann::json& j, const char* key)
{
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : "";
}

} // namespace

// Computes the stamina at nowMs and the time left until it is full, without changing the row. The
// stored amount counts as of staminaAtMs, so whoever writes one must write the other.
Stamina staminaAt(const PlayerRow& player, std::int64_t nowMs)
{
    // Stamina above the maximum is kept as it is and does not recover: 45 of 30 stays 45.
    if (player.stamina >= player.maxStamina) {
        return {player.stamina, 0};
    }
    // A clock behind the stored time counts as no time passed, so stamina cannot fall below the
    // stored amount.
    const auto elapsed = std::max<std::int64_t>(0, nowMs - player.staminaAtMs);
    // The integer division credits whole periods only, and the minimum stops recovery at the
    // maximum.
    const auto current = std::min(player.maxStamina, player.stamina + elapsed / Stamina::RECOVERY_MS);
    // A full player must leave here, because the formula below would subtract the started period
    // from zero and give a negative time.
    if (current >= player.maxStamina) {
        return {current, 0};
    }
    // The part of a period already waited shortens the time left. With 27 of 30 stored and one and
    // a half periods passed, current is 28 and two periods less the half leave one and a half,
    // which makes up the three periods needed from 27.
    const auto intoPeriod = elapsed % Stamina::RECOVERY_MS;
    return {current, (player.maxStamina - current) * Stamina::RECOVERY_MS - intoPeriod};
}

PlayerStore::PlayerStore(Database& db) : db_(db)
{
    db_.migrate(MIGRATIONS);
}

// The match is exact, so the UIID must have the case it was stored in, upper case for seeded
// players. A player whose uiid is NULL cannot be found this way, since NULL equals nothing in SQL.
std::optional<PlayerRow> PlayerStore::findByUiid(const std::string& uiid)
{
    const auto rows =
        db_.query(std::string("SELECT ") + PLAYER_COLUMNS + " FROM players WHERE uiid = ?", {uiid});
    if (rows.empty()) {
        return std::nullopt;
    }
    auto player = toPlayer(rows.front());
    loadCharacters(player);
    return player;
}

std::optional<PlayerRow> PlayerStore::find(std::int64_t id)
{
    const auto rows = db_.query(std::string("SELECT ") + PLAYER_COLUMNS + " FROM players WHERE id = ?", {id});
    if (rows.empty()) {
        return std::nullopt;
    }
    auto player = toPlayer(rows.front());
    loadCharacters(player);
    return player;
}

// Appends to player.characters without clearing it, so it must run once on a fresh row; a second
// call would list each character twice.
void PlayerStore::loadCharacters(PlayerRow& player)
{
    // The columns follow the order of CharacterRow's fields, with the name after the color, unlike
    // the INSERT in create. Most of them are integers, so a mix-up would still compile and only
    // show as wrong values.
    const auto rows = db_.query("SELECT character_id, level, exp, hp, atk, cost, color, name, costume_id "
                                "FROM characters WHERE player_id = ? ORDER BY character_id",
                                {player.id});
    for (const auto& r : rows) {
        player.characters.push_back({asInt(r[0]), asInt(r[1]), asInt(r[2]), asInt(r[3]), asInt(r[4]),
                                     asInt(r[5]), asInt(r[6]), asText(r[7]), asInt(r[8])});
    }
}

// The id in p is ignored and the one the database assigned is returned. The player, her
// characters, party and items share a transaction, so a refused row does not leave half a player
// behind.
std::int64_t PlayerStore::create(const PlayerRow& p)
{
    std::int64_t id = 0;
    db_.transaction([&] {
        // An empty UIID is stored as NULL because the column is UNIQUE: a second empty string
        // would be refused, while SQLite accepts many NULLs.
        db_.exec("INSERT INTO players(uiid, platform, name, nickname, given_name, rank, exp, jewels, golds, "
                 "stamina, max_stamina, stamina_at_ms, friend_point, message, birth_month, birth_day, "
                 "created_ms, started) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {p.uiid.empty() ? SqlValue(nullptr) : SqlValue(p.uiid), p.platform, p.name, p.nickname,
                  p.givenName, p.rank, p.exp, p.jewels, p.golds, p.stamina, p.maxStamina, p.staminaAtMs,
                  p.friendPoint, p.message, p.birthMonth, p.birthDay, p.createdMs, std::int64_t{p.started}});
        // The id must be read before the next insert, which can replace the last insert id, and
        // the rows below refer to it.
        id = db_.lastInsertId();
        // A character id listed twice breaks the primary key and fails the whole creation.
        for (const auto& c : p.characters) {
            db_.exec(
                "INSERT INTO characters(player_id, character_id, name, level, exp, hp, atk, cost, color, "
                "costume_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, c.characterId, c.name, c.level, c.exp, c.hp, c.atk, c.cost, c.color, c.costumeId});
        }
        // Each slot gets a row even when the player owns no characters, so party() gives five ids
        // for a new player.
        for (std::size_t slot = 0; slot < PartyStore::PARTY_SIZE; ++slot) {
            // p.party is used only when it has exactly five entries. A shorter or longer one is
            // dropped whole: for 7, 8 the slots get 1, 2, 3, 4, 5, with slot 2 holding character
            // 3.
            const auto character = p.party.size() == PartyStore::PARTY_SIZE
                                       ? p.party[slot]
                                       : static_cast<std::int64_t>(slot) + 1;
            db_.exec("INSERT INTO party(player_id, slot, character_id) VALUES(?, ?, ?)",
                     {id, static_cast<std::int64_t>(slot), character});
        }
        // A plain INSERT will do, since a new player has no item rows to collide with; a negative
        // count is refused by the table's CHECK.
        for (const auto& [itemId, num] : p.items) {
            db_.exec("INSERT INTO player_items(player_id, item_id, num) VALUES(?, ?, ?)", {id, itemId, num});
        }
    });
    return id;
}

// Adds the players of the JSON whose UIID is not stored yet. Known ones are left untouched, so
// seeding again does not reset their progress.
void PlayerStore::seed(const std::string& json, std::int64_t nowMs)
{
    const auto doc = nlohmann::json::parse(json);
    for (const auto& j : doc.at("players")) {
        PlayerRow p;
        // The UIID is the one field a player's entry cannot do without: at() throws when it is
        // missing, while the fields below have fallbacks.
        p.uiid = j.at("uiid").get<std::string>();
        // Upper case is the stored form, which the other stores' seeds also produce before looking
        // a player up.
        std::transform(p.uiid.begin(), p.uiid.end(), p.uiid.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        // This also covers a UIID repeated within the same JSON: the first entry is stored by then
        // and the second is skipped.
        if (findByUiid(p.uiid)) {
            continue;
        }
        p.platform = intOr(j, "platform", 0);
        p.name = textOr(j, "name");
        p.nickname = textOr(j, "nickname");
        p.givenName = textOr(j, "givenName");
        p.rank = intOr(j, "rank", 1);
        p.exp = intOr(j, "exp", 0);
        p.jewels = intOr(j, "jewels", 0);
        p.golds = intOr(j, "golds", 0);
        p.stamina = intOr(j, "stamina", 0);
        p.maxStamina = intOr(j, "maxStamina", 30);
        p.friendPoint = intOr(j, "friendPoint", 0);
        p.message = textOr(j, "message");
        // The seeded stamina counts from now. A time of 0 would make all the years since the epoch
        // count as recovery and fill it at once.
        p.staminaAtMs = nowMs;
        p.createdMs = nowMs;
        if (j.contains("characters")) {
            for (const auto& c : j["characters"]) {
                // The values are matched to CharacterRow by position, in the same order as in
                // loadCharacters.
                p.characters.push_back({intOr(c, "characterId", 0), intOr(c, "level", 1), intOr(c, "exp", 0),
                                        intOr(c, "hp", 0), intOr(c, "atk", 0), intOr(c, "cost", 0),
                                        intOr(c, "color", 0), textOr(c, "name"), intOr(c, "costumeId", 0)});
            }
        }
        if (const auto party = j.find("party"); party != j.end() && party->is_array()) {
            for (const auto& id : *party) {
                // An entry that is not an integer becomes 0 rather than being dropped, so the
                // others keep their slots and a list of five stays five; at any other length
                // create would fall back to characters 1 to 5.
                p.party.push_back(id.is_number_integer() ? id.get<std::int64_t>() : 0);
            }
        }
        // Each player is created in a transaction of her own, so a failure leaves those before her
        // stored.
        create(p);
    }
}

// Counts all rows, including players who have not finished signing up.
std::int64_t PlayerStore::count()
{
    return asInt(db_.query("SELECT COUNT(*) FROM players").front().front());
}

// Sign-up values may change only until the player has started. Afterwards the condition on started
// matches no row, and the call changes nothing without reporting it.
void PlayerStore::updateSignUp(const PlayerRow& p)
{
    db_.transaction([&] {
        db_.exec("UPDATE players SET platform = ?, name = ?, given_name = ?, nickname = ?, birth_month = ?, "
                 "birth_day = ? WHERE id = ? AND started = 0",
                 {p.platform, p.name, p.givenName, p.nickname, p.birthMonth, p.birthDay, p.id});
    });
}

// From here on updateSignUp no longer changes her, and PartyStore::strangers can list her to other
// players.
void PlayerStore::markStarted(std::int64_t id)
{
    db_.transaction([&] { db_.exec("UPDATE players SET started = 1 WHERE id = ?", {id}); });
}

// Moves a device to the player with this id. The two updates open no transaction here, so the
// caller needs one around them if a failure between them must not leave the device unbound.
void PlayerStore::rebind(std::int64_t id, const std::string& uiid, std::int64_t platform)
{
    // The old owner must let go first, because uiid is UNIQUE and the next update would be refused
    // otherwise. If player 5 holds the device and it goes to player 9, 5 ends with NULL and 9 with
    // the UIID. Leaving out the player's own id avoids clearing a binding that is already right.
    db_.exec("UPDATE players SET uiid = NULL WHERE uiid = ? AND id <> ?", {uiid, id});
    db_.exec("UPDATE players SET uiid = ?, platform = ? WHERE id = ?", {uiid, platform, id});
}

std::optional<std::string> PlayerStore::setting(const std::string& key)
{
    const auto rows = db_.query("SELECT value FROM settings WHERE key = ?", {key});
    // nullopt means the key was never stored, whereas a key stored with an empty value gives an
    // empty string.
    return rows.empty() ? std::nullopt : std::optional(asText(rows.front().front()));
}

void PlayerStore::setSetting(const std::string& key, const std::string& value)
{
    db_.transaction([&] {
        // The upsert covers both cases, so a caller need not know whether the key exists; the
        // earlier value is replaced.
        db_.exec("INSERT INTO settings(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                 "excluded.value",
                 {key, value});
    });
}

} // namespace vesk::devserver
