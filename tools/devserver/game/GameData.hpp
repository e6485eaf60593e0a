#pragma once
// The devserver's fixed game data, read once from its seed file: items, the jewel price of a
// stamina recovery, stills with their lists, scenarios with their costs, the marquee texts of
// each screen position, the rank table, the quest map with each quest's battle background and
// reward items, what each quest's first clear opens, the login-bonus cards, the mails every
// player gets and each character's home voices.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk::devserver {

struct ItemDef {
    std::int64_t itemId = 0;
    std::string name;
    std::string imgFileName;
    std::string caption;
    std::int64_t category = 0;
    std::string unit;
};

struct StillDef {
    std::int64_t id = 0;
    // 1 main (by chapter id), 2 special and 4 card (by character id), 3 costume (story id 0).
    std::int64_t category = 0;
    std::int64_t storyId = 0;
    std::string thumbnail;
    std::int64_t rarity = 1;
};

// A key a scenario's choices ask for, one per character.
struct StoryKeyDef {
    std::int64_t characterId = 0;
    std::int64_t keyItemId = 0;
    std::int64_t num = 0;
    std::string keyItemName;
};

struct ScenarioDef {
    std::string id;
    std::int64_t category = 0;
    std::int64_t storyId = 0;
    std::string title;
    std::int64_t stamina = 0;
    std::int64_t keyItemId = 0;
    std::int64_t numKeys = 0;
    std::string keyItemName;
    // The scene ids of the scenario's file and of the files it jumps into.
    std::vector<std::string> scenes;
    std::vector<StoryKeyDef> keys;
    // The scenarios its end opens.
    std::vector<std::string> unlocks;
    // Closed until another scenario's end unlocks it.
    bool locked = false;
};

// An area of the quest map: open from the start, or once the quest `openedByQuest` is cleared.
struct AreaDef {
    std::int64_t id = 0;
    std::string name;
    std::string xmlName;
    std::string bgImgPath;
    std::int64_t openedByQuest = 0;
};

struct EnemyDef {
    std::int64_t enemyId = 0;
    std::int64_t hp = 0;
    std::int64_t atk = 0;
    std::int64_t interval = 0;
    bool isBoss = false;
    // (drop type, value) pairs.
    std::vector<std::pair<std::int64_t, std::int64_t>> drops;
};

struct SphereRatios {
    double fever = 0;
    double time = 0;
    double change = 0;
    double heal = 0;
    std::int64_t healPower = 0;
};

// What a cleared quest gives.
struct QuestRewards {
    std::int64_t gold = 0;
    std::int64_t exp = 0;
    std::int64_t friendPoint = 0;
};

// An item a won run of the quest gives, listed in its treasure.
struct QuestRewardItemDef {
    std::int64_t itemId = 0;
    std::int64_t category = 0;
    std::int64_t num = 0;
    std::int64_t rarity = 1;
    std::string name;
    std::string imgFileName;
};

struct QuestDef {
    std::int64_t id = 0;
    std::int64_t areaId = 0;
    std::string title;
    // The board file's name.
    std::string board;
    std::int64_t difficulty = 0;
    std::int64_t stamina = 0;
    // One party per battle hex of the board, in board order.
    std::vector<std::vector<EnemyDef>> enemyParties;
    SphereRatios spheres;
    std::int64_t limitTime = 0;
    QuestRewards rewards;
    // The battle background's name under "battle/battle_main/background/".
    std::string bgImage;
    std::vector<QuestRewardItemDef> rewardItems;
};

// A help item bought with gold at the start of a quest.
struct HelpItemDef {
    std::int64_t itemId = 0;
    std::string name;
    std::string caption;
    std::string imgFileName;
    std::int64_t price = 0;
};

// A reward a quest's first clear sends to the present box.
struct PresentDef {
    std::int64_t itemId = 0;
    std::int64_t category = 0;
    std::int64_t num = 0;
    std::string name;
};

// What the first clear of a quest opens: the quest and area it announces (0 for none), the
// scenarios it unlocks and the reward it sends to the present box.
struct QuestUnlockDef {
    std::int64_t questId = 0;
    std::int64_t newQuestId = 0;
    std::int64_t newAreaId = 0;
    std::vector<std::string> stories;
    std::optional<PresentDef> present;
};

// The banner of a position: a picture name under "common/image/ad/" and a URN.
struct BannerDef {
    std::int64_t position = 0;
    std::string imgFileName;
    std::string link;
};

// One day's present of a login-bonus card.
struct LoginBonusDayDef {
    std::int64_t itemId = 0;
    std::int64_t num = 0;
};

// A login-bonus card: one present a day, day 1 first; "starter" cards go to every player.
struct LoginBonusDef {
    static constexpr std::size_t MAX_DAYS = 9;
    std::int64_t id = 0;
    // The present's name in her box.
    std::string name;
    std::string message;
    // An anime of the bonus project; empty plays the default.
    std::string animationName;
    bool starter = false;
    std::vector<LoginBonusDayDef> days;
};

struct MailDef {
    std::int64_t mailId = 0;
    // 1 notice, 2 event.
    std::int64_t type = 1;
    // 1 text, any other value image.
    std::int64_t viewType = 1;
    std::string title;
    std::string body;
    std::string titleImage;
    std::string bodyImage;
    std::string bodyLink;
    std::int64_t createdMs = 0;
    bool operator==(const MailDef&) const = default;
};
// A mail of the seed format; absent fields keep their defaults.
[[nodiscard]] MailDef mailOf(const nlohmann::json& j);

// A line the home says for its leader, with the voice below "sound/voice" (may be empty).
struct HomeVoiceDef {
    std::string voiceFileName;
    std::string text;
};

struct GameData {
    // Raises on text that is not the seed format.
    [[nodiscard]] static GameData parse(const std::string& json);

    [[nodiscard]] const ItemDef* item(std::int64_t itemId) const;

    std::map<std::int64_t, ItemDef> items;
    std::int64_t jewelRecoveryPrice = 0;
    std::vector<StillDef> stills;
    std::vector<ScenarioDef> scenarios;
    // What a new player holds at sign-up: item id to count ("starterItems").
    std::map<std::int64_t, std::int64_t> starterItems;
    // "omitRecoveryItemList": item-count replies carry no list.
    bool omitRecoveryItemList = false;
    // Position id (decimal text) to its texts, in the file's order.
    std::vector<std::pair<std::string, std::vector<std::string>>> marquee;

    std::vector<AreaDef> areas;
    std::vector<QuestDef> quests;
    std::vector<HelpItemDef> helpItems;
    std::vector<BannerDef> banners;
    std::vector<QuestUnlockDef> questUnlocks;
    // Only cards of 1 to 9 days whose items are known.
    std::vector<LoginBonusDef> loginBonuses;
    std::vector<MailDef> mails;
    // Character id to its home voices, in rotation order.
    std::map<std::int64_t, std::vector<HomeVoiceDef>> homeVoices;
    // The total exp at which each rank begins, rank 1 first ("rankTotals").
    std::vector<std::int64_t> rankTotals;

    // The total exp at which the rank begins; past the list each rank needs the last step again,
    // and without a list each rank needs 100.
    [[nodiscard]] std::int64_t rankTotal(std::int64_t rank) const;

    // Null for an unknown card.
    [[nodiscard]] const LoginBonusDef* loginBonus(std::int64_t id) const;
    [[nodiscard]] const ScenarioDef* scenario(const std::string& id) const;
    // Null when the quest's clear opens nothing.
    [[nodiscard]] const QuestUnlockDef* questUnlock(std::int64_t questId) const;
};

} // namespace vesk::devserver
