/*
 * Reads and writes the database rows behind the home screen and loads them from a JSON seed. The
 * read methods turn rows into structs by column position, so each SELECT list has to stay in step
 * with the struct it fills. Apart from the seed, no method opens a transaction; a caller that
 * needs several steps to hold together must open one itself. The seed works in two passes: it
 * first turns the whole text into checked per-player records, then writes them in one transaction,
 * so a refused value leaves the database untouched.
 */
#include "devserver/game/HomeStore.hpp"

#include "devserver/game/PlayerStore.hpp"
#include "devserver/game/detail/JsonFields.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace vesk::devserver {
namespace {

using nlohmann::json;

constexpr std::int64_t DAY_MS = 86400000;
// Bounds of the signed and unsigned 32-bit integers, kept as 64-bit values so that seed numbers
// are compared before any narrowing.
constexpr std::int64_t INT_MIN32 = -2147483648LL;
constexpr std::int64_t INT_MAX32 = 2147483647LL;
constexpr std::int64_t UINT_MAX32 = 4294967295LL;

// A column that holds no integer, such as NULL, reads as 0 instead of raising.
std::int64_t intAt(const SqlRow& row, std::size_t i)
{
    return std::holds_alternative<std::int64_t>(row[i]) ? std::get<std::int64_t>(row[i]) : 0;
}

// The same leniency for text: a column holding anything but a string reads as empty.
std::string textAt(const SqlRow& row, std::size_t i)
{
    return std::holds_alternative<std::string>(row[i]) ? std::get<std::string>(row[i]) : "";
}

// The field as an integer within [low, high], the fallback when absent; refused otherwise.
std::int64_t boundedInt(const json& j, const char* key, std::int64_t low, std::int64_t high,
                        std::int64_t fallback)
{
    const auto it = j.find(key);
    // Only a missing key takes the fallback, which is not checked against the range. That lets a
    // caller pass a fallback outside it to recognise a missing field, as seededMail does with 0. A
    // key that is present with null is refused.
    if (it == j.end()) {
        return fallback;
    }
    // The type is tested first, so the value is read only from an integer. 5.0 is refused as well,
    // since it parses as a floating-point number.
    if (!it->is_number_integer() || it->get<std::int64_t>() < low || it->get<std::int64_t>() > high) {
        throw std::invalid_argument(std::string("seed field ") + key + " is not an allowed number");
    }
    return it->get<std::int64_t>();
}

// What one player's seed entry comes to after every check, held until all entries have passed and
// writing may start.
struct PlayerSeed {
    std::int64_t playerId = 0;
    std::vector<LoginBonusProgress> cards;
    std::vector<MailDef> mails;
    std::vector<HomePopup> popups;
    bool fortuneDrawn = false;
};

// A card given by its id alone, or as {"card", "days", "lastDay"}.
LoginBonusProgress cardOf(const json& j, const GameData& data)
{
    // A bare 7 is wrapped as {"card": 7}, so both forms go on through the same checks, and the
    // short one ends up with 0 days stamped and a last day of -1.
    const auto entry = j.is_object() ? j : json{{"card", j}};
    const auto id = boundedInt(entry, "card", 1, INT64_MAX, 0);
    const auto* def = data.loginBonus(id);
    if (def == nullptr) {
        throw std::invalid_argument("seed names an unknown login-bonus card " + std::to_string(id));
    }
    // The number of days may equal the card's length, meaning a finished card: on a 7-day card 7
    // is accepted and 8 refused. A last day of -1 lies before day 0, so such a card is due on the
    // next visit if days are left.
    return {id, boundedInt(entry, "days", 0, static_cast<std::int64_t>(def->days.size()), 0),
            boundedInt(entry, "lastDay", -1, INT64_MAX, -1)};
}

// Starts from the general mail parser, then replaces the numeric fields with range-checked ones. A
// mail without a creation time is dated at the moment of seeding.
MailDef seededMail(const json& j, const GameData& data, std::int64_t nowMs)
{
    auto mail = mailOf(j);
    mail.mailId = boundedInt(j, "mailId", 1, UINT_MAX32, 0);
    mail.type = boundedInt(j, "type", 0, UINT_MAX32, 1);
    mail.viewType = boundedInt(j, "viewType", 0, UINT_MAX32, 1);
    mail.createdMs = boundedInt(j, "createdMs", 0, INT64_MAX, nowMs);
    const auto clashes = [&mail](const MailDef& m) { return m.mailId == mail.mailId; };
    // A missing id arrives here as 0 and is refused. An id used by a mail for all players is
    // refused too: read marks are kept by mail id alone, so reading one of the two would mark both
    // as read.
    if (mail.mailId == 0 || std::any_of(data.mails.begin(), data.mails.end(), clashes)) {
        throw std::invalid_argument("a seeded mail needs an id of its own");
    }
    return mail;
}

// Builds the pop-ups in a fixed order: stories, clear points, assist points, level-ups. They are
// inserted in this order and later read back by row id, so it is also the order in which they are
// served.
std::vector<HomePopup> popupsOf(const json& j)
{
    using Kind = HomePopup::Kind;
    std::vector<HomePopup> popups;
    for (const auto& story : detail::listOf(j, "stories")) {
        HomePopup popup{.kind = Kind::Story};
        popup.category = boundedInt(story, "category", INT_MIN32, INT_MAX32, 0);
        popup.storyName = detail::textOf(story, "storyName");
        popups.push_back(popup);
    }
    // Zero points make no pop-up, so a seed that leaves the field out adds no row.
    if (const auto points = boundedInt(j, "friendPointByClear", 0, UINT_MAX32, 0); points > 0) {
        popups.push_back({.kind = Kind::ClearPoints, .points = points});
    }
    const auto assistPoints = boundedInt(j, "friendPointByAssist", 0, UINT_MAX32, 0);
    // Either number is enough: 0 points with 3 assists still makes a pop-up, and the two travel
    // together in one row.
    if (const auto assists = boundedInt(j, "numAssist", 0, UINT_MAX32, 0); assistPoints > 0 || assists > 0) {
        popups.push_back({.kind = Kind::AssistPoints, .points = assistPoints, .assists = assists});
    }
    for (const auto& up : detail::listOf(j, "charLvUps")) {
        HomePopup popup{.kind = Kind::LevelUp};
        popup.characterId = boundedInt(up, "characterId", INT_MIN32, INT_MAX32, 0);
        popup.previousLv = boundedInt(up, "previousLv", INT_MIN32, INT_MAX32, 0);
        popup.currentLv = boundedInt(up, "currentLv", INT_MIN32, INT_MAX32, 0);
        popup.voiceFileName = detail::textOf(up, "voiceFileName");
        popups.push_back(popup);
    }
    return popups;
}

// Checks one player's entry and writes nothing; an exception from here ends the whole seed before
// its transaction begins.
PlayerSeed playerSeedOf(const json& j, std::int64_t playerId, const GameData& data, std::int64_t nowMs)
{
    PlayerSeed seed{.playerId = playerId};
    for (const auto& card : detail::listOf(j, "loginBonuses")) {
        seed.cards.push_back(cardOf(card, data));
    }
    for (const auto& mail : detail::listOf(j, "mails")) {
        seed.mails.push_back(seededMail(mail, data, nowMs));
        const auto id = seed.mails.back().mailId;
        // The mail just added counts itself, so the id is a duplicate only from a count of 2.
        // Without this check the later mail would silently replace the earlier one in addMail.
        if (std::count_if(seed.mails.begin(), seed.mails.end(),
                          [id](const MailDef& m) { return m.mailId == id; }) > 1) {
            throw std::invalid_argument("a seed names mail " + std::to_string(id) + " twice");
        }
    }
    if (const auto popups = j.find("popups"); popups != j.end() && popups->is_object()) {
        seed.popups = popupsOf(*popups);
    }
    const auto fortune = j.find("fortuneDrawn");
    // Only a literal true counts; a missing field or another type means not drawn and is not
    // refused.
    seed.fortuneDrawn = fortune != j.end() && fortune->is_boolean() && fortune->get<bool>();
    return seed;
}

} // namespace

// Rounds down on both sides of the epoch: 86399999 is day 0 and 86400000 day 1, while -1 gives (1
// + 86399999) / 86400000 = 1, negated to day -1. Plain division would put -1 into day 0.
std::int64_t serverDay(std::int64_t nowMs)
{
    return nowMs >= 0 ? nowMs / DAY_MS : -((-nowMs + DAY_MS - 1) / DAY_MS);
}

std::vector<LoginBonusProgress> HomeStore::cards(std::int64_t playerId)
{
    std::vector<LoginBonusProgress> cards;
    // Row ids follow insertion. Neither an ignored insert nor the seed's update replaces the row,
    // so a card keeps its place in the list.
    for (const auto& row : db_.query("SELECT card_id, days, last_day FROM login_bonus_cards "
                                     "WHERE player_id = ? ORDER BY rowid",
                                     {playerId})) {
        cards.push_back({intAt(row, 0), intAt(row, 1), intAt(row, 2)});
    }
    return cards;
}

void HomeStore::addCard(std::int64_t playerId, std::int64_t cardId)
{
    // A card she already holds is ignored with its progress kept, which is why the login handler
    // can call this on every visit.
    db_.exec("INSERT OR IGNORE INTO login_bonus_cards(player_id, card_id) VALUES(?, ?)", {playerId, cardId});
}

// Adds exactly one day without looking at the card's length or last day; the caller must have
// found the card due. If she does not hold the card, no row changes.
void HomeStore::stamp(std::int64_t playerId, std::int64_t cardId, std::int64_t day)
{
    db_.exec("UPDATE login_bonus_cards SET days = days + 1, last_day = ? WHERE player_id = ? AND card_id = ?",
             {day, playerId, cardId});
}

std::vector<MailDef> HomeStore::mails(std::int64_t playerId)
{
    std::vector<MailDef> mails;
    for (const auto& row :
         db_.query("SELECT mail_id, type, view_type, title, body, title_image, body_image, "
                   "body_link, created_ms FROM player_mails WHERE player_id = ? ORDER BY mail_id",
                   {playerId})) {
        // Filled by position: the column order above must match the member order of MailDef.
        mails.push_back({intAt(row, 0), intAt(row, 1), intAt(row, 2), textAt(row, 3), textAt(row, 4),
                         textAt(row, 5), textAt(row, 6), textAt(row, 7), intAt(row, 8)});
    }
    return mails;
}

// Holds ids of mails for all players as well as her own, since callers look up both kinds in it.
std::set<std::int64_t> HomeStore::readMails(std::int64_t playerId)
{
    std::set<std::int64_t> read;
    for (const auto& row : db_.query("SELECT mail_id FROM mail_reads WHERE player_id = ?", {playerId})) {
        read.insert(intAt(row, 0));
    }
    return read;
}

void HomeStore::addMail(std::int64_t playerId, const MailDef& m)
{
    // An existing mail with the same id is overwritten in place, so seeding again makes no
    // duplicate. Read marks lie in another table and are not touched, so a mail she has read stays
    // read.
    db_.exec(
        "INSERT INTO player_mails(player_id, mail_id, type, view_type, title, body, title_image, "
        "body_image, body_link, created_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(player_id, mail_id) DO UPDATE SET type = excluded.type, view_type = excluded.view_type, "
        "title = excluded.title, body = excluded.body, title_image = excluded.title_image, "
        "body_image = excluded.body_image, body_link = excluded.body_link, created_ms = excluded.created_ms",
        {playerId, m.mailId, m.type, m.viewType, m.title, m.body, m.titleImage, m.bodyImage, m.bodyLink,
         m.createdMs});
}

std::vector<HomePopup> HomeStore::popups(std::int64_t playerId)
{
    std::vector<HomePopup> popups;
    for (const auto& row : db_.query("SELECT kind, category, story_name, points, assists, character_id, "
                                     "previous_lv, current_lv, voice_file FROM home_popups "
                                     "WHERE player_id = ? ORDER BY id",
                                     {playerId})) {
        // The stored number is cast to the kind unchecked; the home handler passes over a kind it
        // does not know.
        popups.push_back({static_cast<HomePopup::Kind>(intAt(row, 0)), intAt(row, 1), textAt(row, 2),
                          intAt(row, 3), intAt(row, 4), intAt(row, 5), intAt(row, 6), intAt(row, 7),
                          textAt(row, 8)});
    }
    return popups;
}

void HomeStore::addPopup(std::int64_t playerId, const HomePopup& p)
{
    // The kind is stored as its enum number, so renumbering the enum would change the meaning of
    // rows already stored.
    db_.exec("INSERT INTO home_popups(player_id, kind, category, story_name, points, assists, character_id, "
             "previous_lv, current_lv, voice_file) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {playerId, static_cast<std::int64_t>(p.kind), p.category, p.storyName, p.points, p.assists,
              p.characterId, p.previousLv, p.currentLv, p.voiceFileName});
}

void HomeStore::clearPopups(std::int64_t playerId)
{
    db_.exec("DELETE FROM home_popups WHERE player_id = ?", {playerId});
}

// A player id without a row also gives -1, the same answer as for a player who has not drawn yet.
std::int64_t HomeStore::fortuneDay(std::int64_t playerId)
{
    const auto rows = db_.query("SELECT fortune_day FROM players WHERE id = ?", {playerId});
    return rows.empty() ? -1 : intAt(rows.front(), 0);
}

void HomeStore::seed(const std::string& text, PlayerStore& players, const GameData& data, std::int64_t nowMs,
                     SeedMode mode)
{
    const auto doc = json::parse(text);
    std::vector<PlayerSeed> seeds;
    for (const auto& j : detail::listOf(doc, "players")) {
        auto uiid = detail::textOf(j, "uiid");
        // Upper-cased before the lookup, so the seed may write the id in either case. The unsigned
        // char matters: toupper is undefined for negative values.
        std::transform(uiid.begin(), uiid.end(), uiid.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        // An entry whose player is not found is skipped, and its contents are not checked either.
        if (const auto player = players.findByUiid(uiid)) {
            seeds.push_back(playerSeedOf(j, player->id, data, nowMs));
        }
    }
    db_.transaction([&] {
        for (const auto& seed : seeds) {
            for (const auto& card : seed.cards) {
                // Take a card with 3 days stamped and a seed that says 0: Set puts it back to 0,
                // while Keep leaves the 3. A card she lacks is inserted with the seeded progress
                // in both modes.
                db_.exec(mode == SeedMode::Set
                             ? "INSERT INTO login_bonus_cards(player_id, card_id, days, last_day) VALUES(?, "
                               "?, ?, ?) "
                               "ON CONFLICT(player_id, card_id) DO UPDATE SET days = excluded.days, "
                               "last_day = excluded.last_day"
                             : "INSERT OR IGNORE INTO login_bonus_cards(player_id, card_id, days, last_day) "
                               "VALUES(?, ?, ?, ?)",
                         {seed.playerId, card.cardId, card.days, card.lastDay});
            }
            for (const auto& mail : seed.mails) {
                addMail(seed.playerId, mail);
            }
            // Pop-ups have no key of their own that could clash, so repeats have to be held off
            // here. Set adds to those already waiting and does not clear them first.
            if (mode == SeedMode::Set || popups(seed.playerId).empty()) {
                for (const auto& popup : seed.popups) {
                    addPopup(seed.playerId, popup);
                }
            }
            // A false flag leaves the stored day alone; it does not undo a draw.
            if (seed.fortuneDrawn) {
                db_.exec("UPDATE players SET fortune_day = ? WHERE id = ?",
                         {serverDay(nowMs), seed.playerId});
            }
        }
    });
}

} // namespace vesk::devserver
