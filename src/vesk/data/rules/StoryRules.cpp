/*
 * Checks whether a story can be read, builds the texts around its stamina and key costs, and sorts
 * main-list ids. A scenario with a cost is first confirmed, then checked against what the player
 * holds. Nothing is deducted here.
 */
#include "vesk/data/rules/StoryRules.hpp"

#include "vesk/data/detail/Text.hpp"
#include "vesk/data/enumerate/StoryCategory.hpp"

namespace vesk::data {

bool storyNeedsConfirmation(const CmddStoryScenarioSelector& scenario)
{
    return scenario.stamina > 0 || scenario.numKeys > 0;
}

std::string storyConfirmationText(const CmddStoryScenarioSelector& scenario)
{
    // Both costs are always printed, so a scenario that costs only stamina still shows a key line
    // with 0 and perhaps an empty name.
    return detail::fill("消費行動力\u3000×\u3000{0}\n{1}\u3000×\u3000{2}\n\n\nストーリーを読みますか？",
                        {std::to_string(scenario.stamina), scenario.keyItemName.value_or(""),
                         std::to_string(scenario.numKeys)});
}

StoryStartCheck checkStoryStart(const CmddStoryScenarioSelector& scenario, std::uint32_t stamina,
                                std::uint32_t ownedKeys)
{
    // Stamina is tested before keys, so a player short of both is told about stamina. The held
    // amounts are widened to a signed 64-bit type, which keeps large unsigned values from turning
    // negative in the comparison.
    if (scenario.stamina > 0 && static_cast<std::int64_t>(stamina) < scenario.stamina) {
        return StoryStartCheck::StaminaShort;
    }
    if (scenario.numKeys > 0 && static_cast<std::int64_t>(ownedKeys) < scenario.numKeys) {
        return StoryStartCheck::KeysShort;
    }
    return StoryStartCheck::Start;
}

std::string keyShortageText(const std::optional<std::string>& returnedKeyName)
{
    return returnedKeyName ? detail::fill("{0} が不足しています", {*returnedKeyName})
                           : "キーが不足しています";
}

bool canUnlockChoice(const CmddStoryCharacterKey& key, std::int64_t ownedKeys)
{
    return ownedKeys >= key.num;
}

std::string lockedChoiceText(const CmddStoryCharacterKey& key, std::int64_t ownedKeys)
{
    const std::string name = key.keyItemName.value_or("");
    const std::string needed = std::to_string(key.num);
    // Uses the same test as canUnlockChoice, so the question and the unlock decision cannot
    // disagree: needing 3 keys, 3 owned asks and 2 reports the shortage.
    return canUnlockChoice(key, ownedKeys)
               ? detail::fill("{0}\u3000×\u3000{1}\n\nキーを消費してストーリーを読みますか？", {name, needed})
               : detail::fill("キー「{0}」が不足しています。\n\n{1} 個必要です。", {name, needed});
}

std::string storyReturnUrn(std::int64_t category)
{
    return "urn:adv:" + std::string(storyCategoryUrnWord(category));
}

MainStoryIdKind mainStoryIdKind(std::int64_t id)
{
    if (id >= 0 && id <= 13) {
        return MainStoryIdKind::Chapter;
    }
    // Ids between the ranges, such as 14 or 1000, and negative ones are Unknown.
    return epilogueCharacter(id) ? MainStoryIdKind::Epilogue : MainStoryIdKind::Unknown;
}

std::optional<std::int32_t> epilogueCharacter(std::int64_t id)
{
    if (id >= 1001 && id <= 1006) {
        // The character number is the offset from 1000, so 1003 gives 3.
        return static_cast<std::int32_t>(id - 1000);
    }
    return std::nullopt;
}

} // namespace vesk::data
