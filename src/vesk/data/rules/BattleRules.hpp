#pragma once
// Rules of the chain-battle data: special spheres, the timer, colours, drops, the rank walk of
// the result, sounds, the reactions to start and continue replies, and the next area.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::data {

enum class SpecialSphere { None, Time, Fever, Heal, Change };
// Subtracts the ratios from a uniform draw in [0, 1) in the order time, fever, heal, change; the
// first that makes it negative gives the kind.
[[nodiscard]] SpecialSphere specialSphereKind(double draw, const CmddChainBattleParty& party);

// Seconds of one battle's timer: limitTime, or 10 when it is 0 or less.
[[nodiscard]] std::int32_t battleSeconds(std::int32_t limitTime);

enum class SphereColour { Red = 1, Blue, Yellow, Pink, Purple, Green };
[[nodiscard]] std::optional<SphereColour> sphereColour(std::int32_t charId);

// The running counts shown during a play.
struct DropCounts {
    std::int64_t commonBoxes = 0;
    std::int64_t rareBoxes = 0;
    std::int64_t highRareBoxes = 0;
    std::int64_t superRareBoxes = 0;
    std::int64_t gold = 0;
    bool operator==(const DropCounts&) const = default;
};
// Adds an enemy's drops: boxes for types 1 to 4, gold for 5; friend points (6) are only shown.
void addDrops(DropCounts& counts, const List<CmddChainBattleDrop>& drops);

// The enemy party of a battle (0 first), or null when the play has none left for it.
[[nodiscard]] std::shared_ptr<CmddChainBattleEnemyParty> enemyPartyFor(const CmddChainBattleData& data,
                                                                       std::size_t battleIndex);

struct RankPosition {
    std::int32_t rank = 0;
    std::int64_t expInRank = 0;
    // Experience within the rank over the next rank's `next`, 0 to 1.
    double gauge = 0;
    bool operator==(const RankPosition&) const = default;
};
inline constexpr std::int32_t RANK_MAX = 999;
// The rank that a running total reaches by the treasure's experience table. A table that ends
// early stops the walk at the last rank it reaches, with a full gauge.
[[nodiscard]] RankPosition rankAt(const CmddChainBattleTreasure& treasure, std::int64_t total);

// "se_019" for rarity 1 or 2, "se_020" otherwise.
[[nodiscard]] std::string_view rewardSound(std::int32_t rarity);

enum class StartQuestReaction { Start, NotEnoughStamina, Expired, Failed, StatusMismatch };
[[nodiscard]] StartQuestReaction startQuestReaction(const Message& reply);
// The dialog text of a reaction; nullopt for a start or a status mismatch.
[[nodiscard]] std::optional<std::string_view> startQuestText(StartQuestReaction reaction);

enum class ContinueReaction { Continue, NotEnoughJewels, StatusMismatch, Error };
[[nodiscard]] ContinueReaction continueReaction(const Message& reply);
inline constexpr std::string_view CONTINUE_SHORT_TEXT =
    "ジュエルが不足しているため、\nコンティニューできませんでした";

// "urn:quest:area:" + newAreaId when the play opened a new quest and area, else nullopt.
[[nodiscard]] std::optional<std::string> newAreaUrn(const CmdEndQuestResp& reply);

} // namespace vesk::data
