#pragma once
// Rules of the story messages: the reading confirmation with its stamina and key checks, the
// locked-choice texts, the links back to a category and the kinds of main-list ids.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::data {

// A scenario that costs stamina or keys asks first; one that costs neither starts at once.
[[nodiscard]] bool storyNeedsConfirmation(const CmddStoryScenarioSelector& scenario);
[[nodiscard]] std::string storyConfirmationText(const CmddStoryScenarioSelector& scenario);

enum class StoryStartCheck { Start, StaminaShort, KeysShort };
// After the player said yes: the stamina must cover `stamina`, the owned keys `numKeys`.
[[nodiscard]] StoryStartCheck checkStoryStart(const CmddStoryScenarioSelector& scenario,
                                              std::uint32_t stamina, std::uint32_t ownedKeys);
// "{name} が不足しています" when the key item came back with a name, else "キーが不足しています".
[[nodiscard]] std::string keyShortageText(const std::optional<std::string>& returnedKeyName);

// The question for a locked choice with enough keys, or the shortage text with fewer.
[[nodiscard]] std::string lockedChoiceText(const CmddStoryCharacterKey& key, std::int64_t ownedKeys);
[[nodiscard]] bool canUnlockChoice(const CmddStoryCharacterKey& key, std::int64_t ownedKeys);

// "urn:adv:main", "urn:adv:special", "urn:adv:cloths" or "urn:adv:card"; ArgumentError
// "Unknown story category: " otherwise.
[[nodiscard]] std::string storyReturnUrn(std::int64_t category);

enum class MainStoryIdKind { Chapter, Epilogue, Unknown };
// 0 to 13 a chapter, 1001 to 1006 a character's epilogue.
[[nodiscard]] MainStoryIdKind mainStoryIdKind(std::int64_t id);
// The character of an epilogue id, else nullopt.
[[nodiscard]] std::optional<std::int32_t> epilogueCharacter(std::int64_t id);

} // namespace vesk::data
