#pragma once
// What the home screen reads of a player beyond her status: her login-bonus cards with the days
// stamped, the mails sent to her alone and those she read, the pop-ups waiting for her next
// visit and the server day she last drew her fortune.

#include "devserver/db/Database.hpp"
#include "devserver/game/GameData.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vesk::devserver {

class PlayerStore;

// The day of the server clock, counted from the epoch.
[[nodiscard]] std::int64_t serverDay(std::int64_t nowMs);

// A card of a player: how many of its days are stamped, and the server day of the last stamp.
struct LoginBonusProgress {
    std::int64_t cardId = 0;
    std::int64_t days = 0;
    std::int64_t lastDay = -1;
    bool operator==(const LoginBonusProgress&) const = default;
};

// A pop-up waiting for the home: an unlocked story, friend points from clears or assists, or a
// character's level-up.
struct HomePopup {
    enum class Kind : std::int64_t { Story = 1, ClearPoints = 2, AssistPoints = 3, LevelUp = 4 };
    Kind kind = Kind::Story;
    std::int64_t category = 0;
    std::string storyName;
    std::int64_t points = 0;
    std::int64_t assists = 0;
    std::int64_t characterId = 0;
    std::int64_t previousLv = 0;
    std::int64_t currentLv = 0;
    std::string voiceFileName;
};

class HomeStore {
public:
    // The tables come with the players' schema.
    explicit HomeStore(Database& db) : db_(db) {}

    // Her cards in the order she got them.
    [[nodiscard]] std::vector<LoginBonusProgress> cards(std::int64_t playerId);
    // The following write inside the caller's transaction.
    // A card she lacks, with nothing stamped.
    void addCard(std::int64_t playerId, std::int64_t cardId);
    // One more day of the card stamped on that server day.
    void stamp(std::int64_t playerId, std::int64_t cardId, std::int64_t day);

    // The mails sent to her alone, by id.
    [[nodiscard]] std::vector<MailDef> mails(std::int64_t playerId);
    [[nodiscard]] std::set<std::int64_t> readMails(std::int64_t playerId);

    [[nodiscard]] std::vector<HomePopup> popups(std::int64_t playerId);
    void addPopup(std::int64_t playerId, const HomePopup& popup);
    void clearPopups(std::int64_t playerId);

    // -1 before her first draw.
    [[nodiscard]] std::int64_t fortuneDay(std::int64_t playerId);

    // Each seeded player's "loginBonuses", "mails", "popups" and "fortuneDrawn", all checked
    // before anything is written, then in one transaction; raises std::invalid_argument on a
    // refused value. Keep adds pop-ups only to a player who has none waiting, so a restart
    // changes nothing.
    enum class SeedMode { Keep, Set };
    void seed(const std::string& json, PlayerStore& players, const GameData& data, std::int64_t nowMs,
              SeedMode mode = SeedMode::Keep);

private:
    void addMail(std::int64_t playerId, const MailDef& mail);
    Database& db_;
};

} // namespace vesk::devserver
