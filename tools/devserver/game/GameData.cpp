/*
 * Turns the seed text into one GameData value and answers lookups on it. GameData::parse reads the
 * document section by section through small builders, one per record type, which mostly replace
 * absent or mistyped fields by defaults instead of failing. Items have to be read before login
 * bonuses, because a card is kept only if its items are already in the map. The lookups return
 * pointers into the GameData's own containers, so they must not outlive it.
 */
#include "devserver/game/GameData.hpp"

#include "devserver/game/detail/JsonFields.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vesk::devserver {
namespace {

using nlohmann::json;

using detail::intOf;
using detail::listOf;
using detail::textOf;

// Each rank's exp when the data has no rank table.
constexpr std::int64_t DEFAULT_RANK_STEP = 100;

// Only a JSON true counts: a missing key, the number 1 or the text "true" all give false.
bool flagOf(const json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Entries that are not strings are skipped, so the ones after them move up.
std::vector<std::string> textsOf(const json& j, const char* key)
{
    std::vector<std::string> texts;
    for (const auto& text : listOf(j, key)) {
        if (text.is_string()) {
            texts.push_back(text.get<std::string>());
        }
    }
    return texts;
}

ScenarioDef scenarioOf(const json& j)
{
    // The values are positional and must follow the field order of ScenarioDef. The lists and the
    // locked flag come after these fields and are filled below.
    ScenarioDef def{textOf(j, "id"),     intOf(j, "category"),    intOf(j, "storyId"),
                    textOf(j, "title"),  intOf(j, "stamina"),     intOf(j, "keyItemId"),
                    intOf(j, "numKeys"), textOf(j, "keyItemName")};
    def.scenes = textsOf(j, "scenes");
    for (const auto& key : listOf(j, "keys")) {
        def.keys.push_back({intOf(key, "characterId"), intOf(key, "keyItemId"), intOf(key, "num"),
                            textOf(key, "keyItemName")});
    }
    def.unlocks = textsOf(j, "unlocks");
    def.locked = flagOf(j, "locked");
    return def;
}

// Takes whole numbers as well as fractions, so 1 and 1.0 read the same; anything else gives 0.
double numberOf(const json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0;
}

EnemyDef enemyOf(const json& j)
{
    EnemyDef def{intOf(j, "enemyId"),  intOf(j, "hp"),      intOf(j, "atk"),
                 intOf(j, "interval"), flagOf(j, "isBoss"), {}};
    for (const auto& drop : listOf(j, "drops")) {
        def.drops.emplace_back(intOf(drop, "type"), intOf(drop, "value"));
    }
    return def;
}

QuestDef questOf(const json& j)
{
    // Positional as well: the empty braces hold the places of enemyParties, spheres, rewards,
    // bgImage and rewardItems, which are set below. A field added in the middle of QuestDef needs
    // its place here too.
    QuestDef def{intOf(j, "id"),
                 intOf(j, "areaId"),
                 textOf(j, "title"),
                 textOf(j, "board"),
                 intOf(j, "difficulty"),
                 intOf(j, "stamina"),
                 {},
                 {},
                 intOf(j, "limitTime"),
                 {},
                 {},
                 {}};
    for (const auto& party : listOf(j, "enemyParties")) {
        // The party is added before its type is checked, so an entry that is not an array becomes
        // an empty party. That keeps the later parties in line with their battle hexes.
        auto& enemies = def.enemyParties.emplace_back();
        for (const auto& enemy : party.is_array() ? party : json::array()) {
            enemies.push_back(enemyOf(enemy));
        }
    }
    // Without an object here the ratios and the heal power stay 0; the rewards below work the same
    // way.
    if (const auto it = j.find("spheres"); it != j.end() && it->is_object()) {
        def.spheres = {numberOf(*it, "fever"), numberOf(*it, "time"), numberOf(*it, "change"),
                       numberOf(*it, "heal"), intOf(*it, "healPower")};
    }
    if (const auto it = j.find("rewards"); it != j.end() && it->is_object()) {
        def.rewards = {intOf(*it, "gold"), intOf(*it, "exp"), intOf(*it, "friendPoint")};
    }
    def.bgImage = textOf(j, "bgImage");
    for (const auto& item : listOf(j, "rewardItems")) {
        def.rewardItems.push_back({intOf(item, "itemId"), intOf(item, "category"), intOf(item, "num"),
                                   intOf(item, "rarity", 1), textOf(item, "name"),
                                   textOf(item, "imgFileName")});
    }
    return def;
}

QuestUnlockDef questUnlockOf(const json& j)
{
    QuestUnlockDef def{intOf(j, "questId"), intOf(j, "newQuestId"), intOf(j, "newAreaId"),
                       textsOf(j, "stories"), std::nullopt};
    // Stays empty unless the seed has an object, so "no present" differs from a present whose
    // fields are all 0.
    if (const auto it = j.find("present"); it != j.end() && it->is_object()) {
        def.present =
            PresentDef{intOf(*it, "itemId"), intOf(*it, "category"), intOf(*it, "num"), textOf(*it, "name")};
    }
    return def;
}

// A card with 1 to 9 days, each an item of the data given at least once; none otherwise.
std::optional<LoginBonusDef> loginBonusOf(const json& j, const GameData& data)
{
    LoginBonusDef def{intOf(j, "id"),       textOf(j, "name"),
                      textOf(j, "message"), textOf(j, "animationName"),
                      flagOf(j, "starter"), {}};
    for (const auto& day : listOf(j, "days")) {
        def.days.push_back({intOf(day, "itemId"), intOf(day, "num")});
    }
    // One day with a count of 0 or an unknown item rejects the whole card, since leaving out just
    // that day would shift the days after it.
    const auto known = [&data](const LoginBonusDayDef& day) {
        return day.num > 0 && data.item(day.itemId) != nullptr;
    };
    // The test for an empty list is needed because all_of holds for a list without entries.
    if (def.id <= 0 || def.days.empty() || def.days.size() > LoginBonusDef::MAX_DAYS ||
        !std::all_of(def.days.begin(), def.days.end(), known)) {
        return std::nullopt;
    }
    return def;
}

void readHomeVoices(const json& doc, GameData& data)
{
    for (const auto& j : listOf(doc, "homeVoices")) {
        // Creates the character's entry even when it has no voices. A second block for the same
        // character adds to the first one's list.
        auto& voices = data.homeVoices[intOf(j, "characterId")];
        for (const auto& voice : listOf(j, "voices")) {
            voices.push_back({textOf(voice, "voiceFileName"), textOf(voice, "text")});
        }
    }
}

} // namespace

// Type and viewType fall back to 1, as in MailDef itself. The initialiser is positional, so its
// order has to match the struct.
MailDef mailOf(const json& j)
{
    return {intOf(j, "mailId"),     intOf(j, "type", 1),   intOf(j, "viewType", 1),
            textOf(j, "title"),     textOf(j, "body"),     textOf(j, "titleImage"),
            textOf(j, "bodyImage"), textOf(j, "bodyLink"), intOf(j, "createdMs")};
}

GameData GameData::parse(const std::string& text)
{
    // Throws on malformed JSON, and nothing here catches it, so the caller gets the exception and
    // no half-filled data.
    const auto doc = json::parse(text);
    GameData data;
    data.jewelRecoveryPrice = intOf(doc, "jewelRecoveryPrice");
    data.omitRecoveryItemList = flagOf(doc, "omitRecoveryItemList");
    for (const auto& j : listOf(doc, "items")) {
        const ItemDef item{intOf(j, "itemId"),   textOf(j, "name"),    textOf(j, "imgFileName"),
                           textOf(j, "caption"), intOf(j, "category"), textOf(j, "unit")};
        // A repeated item id keeps the last entry.
        data.items[item.itemId] = item;
    }
    for (const auto& j : listOf(doc, "stills")) {
        data.stills.push_back({intOf(j, "id"), intOf(j, "category"), intOf(j, "storyId"),
                               textOf(j, "thumbnail"), intOf(j, "rarity", 1)});
    }
    for (const auto& j : listOf(doc, "scenarios")) {
        data.scenarios.push_back(scenarioOf(j));
    }
    for (const auto& j : listOf(doc, "starterItems")) {
        // Counts of 0 or less are left out, so each starter item in the map has a positive count.
        // A repeated id keeps its last positive count.
        if (const auto num = intOf(j, "num"); num > 0) {
            data.starterItems[intOf(j, "itemId")] = num;
        }
    }
    for (const auto& j : listOf(doc, "areas")) {
        data.areas.push_back({intOf(j, "id"), textOf(j, "name"), textOf(j, "xmlName"), textOf(j, "bgImgPath"),
                              intOf(j, "openedByQuest")});
    }
    for (const auto& j : listOf(doc, "quests")) {
        data.quests.push_back(questOf(j));
    }
    for (const auto& j : listOf(doc, "helpItems")) {
        data.helpItems.push_back({intOf(j, "itemId"), textOf(j, "name"), textOf(j, "caption"),
                                  textOf(j, "imgFileName"), intOf(j, "price")});
    }
    for (const auto& j : listOf(doc, "banners")) {
        data.banners.push_back({intOf(j, "position"), textOf(j, "imgFileName"), textOf(j, "link")});
    }
    for (const auto& j : listOf(doc, "questUnlocks")) {
        data.questUnlocks.push_back(questUnlockOf(j));
    }
    // Needs data.items filled: run before the items loop, this would find no item and drop every
    // card.
    for (const auto& j : listOf(doc, "loginBonuses")) {
        if (auto card = loginBonusOf(j, data)) {
            data.loginBonuses.push_back(std::move(*card));
        }
    }
    for (const auto& j : listOf(doc, "mails")) {
        data.mails.push_back(mailOf(j));
    }
    readHomeVoices(doc, data);
    // Position gives the rank: the first total belongs to rank 1. The list is taken in the order
    // given, without sorting.
    for (const auto& total : listOf(doc, "rankTotals")) {
        if (total.is_number_integer()) {
            data.rankTotals.push_back(total.get<std::int64_t>());
        }
    }
    if (const auto it = doc.find("marqueeListMap"); it != doc.end() && it->is_object()) {
        for (const auto& [position, texts] : it->items()) {
            std::vector<std::string> lines;
            // A position whose value is not an array is still listed, with no lines.
            for (const auto& line : texts.is_array() ? texts : json::array()) {
                if (line.is_string()) {
                    lines.push_back(line.get<std::string>());
                }
            }
            data.marquee.emplace_back(position, std::move(lines));
        }
    }
    return data;
}

// A linear search where the first of several equal ids wins; null when there is none. The pointer
// goes stale if the scenarios vector is changed.
const ScenarioDef* GameData::scenario(const std::string& id) const
{
    for (const auto& def : scenarios) {
        if (def.id == id) {
            return &def;
        }
    }
    return nullptr;
}

// Only the first entry of a quest is found, so everything its clear opens has to stand in one
// entry.
const QuestUnlockDef* GameData::questUnlock(std::int64_t questId) const
{
    const auto it = std::find_if(questUnlocks.begin(), questUnlocks.end(),
                                 [questId](const QuestUnlockDef& def) { return def.questId == questId; });
    return it == questUnlocks.end() ? nullptr : &*it;
}

const LoginBonusDef* GameData::loginBonus(std::int64_t id) const
{
    const auto it = std::find_if(loginBonuses.begin(), loginBonuses.end(),
                                 [id](const LoginBonusDef& def) { return def.id == id; });
    return it == loginBonuses.end() ? nullptr : &*it;
}

std::int64_t GameData::rankTotal(std::int64_t rank) const
{
    // Without a table rank 1 begins at 0 and rank 3 at 200. Ranks below 1 count as rank 1.
    if (rankTotals.empty()) {
        return DEFAULT_RANK_STEP * (std::max<std::int64_t>(rank, 1) - 1);
    }
    if (rank <= 1) {
        return rankTotals.front();
    }
    const auto size = rankTotals.size();
    if (rank <= static_cast<std::int64_t>(size)) {
        return rankTotals[static_cast<std::size_t>(rank - 1)];
    }
    // Past the table the last step repeats: with totals 0, 50, 120 the step is 70, so rank 5
    // begins at 120 + 2 * 70 = 260. A single total gives step 0, which is raised to 1 so that
    // totals keep growing with the rank; a level or falling last step is raised too.
    const std::int64_t step = size > 1 ? rankTotals[size - 1] - rankTotals[size - 2] : 0;
    return rankTotals.back() + (rank - static_cast<std::int64_t>(size)) * std::max<std::int64_t>(step, 1);
}

const ItemDef* GameData::item(std::int64_t itemId) const
{
    const auto it = items.find(itemId);
    return it == items.end() ? nullptr : &it->second;
}

} // namespace vesk::devserver
