#pragma once
// Rules of the quest, formation and character messages.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vesk::data {

// The area-map icons shown: the map file's ids, in its order, that the area list holds.
[[nodiscard]] std::vector<std::uint32_t> shownAreaIds(std::span<const std::uint32_t> mapFileIds,
                                                      const List<CmddArea>& areaList);

enum class QuestClearKind { New, Cleared, Played };
// 0 never played, 2 cleared, anything else played but not cleared.
[[nodiscard]] QuestClearKind questClearKind(std::uint32_t clearStatus);

// Every friend assist first, then every random one, each in the order received.
[[nodiscard]] std::vector<std::shared_ptr<CmddAssist>> assistOrder(const CmdGetAssistListResp& reply);

// The refusal when the chosen support items cost more than the gold held.
[[nodiscard]] std::optional<std::string_view> supportItemsRefusal(std::span<const std::uint32_t> prices,
                                                                  std::uint32_t gold);

// Moving a character onto its own slot sends nothing.
[[nodiscard]] bool characterChangeSends(std::uint32_t startCharacterId, std::uint32_t endCharacterId);

struct FormationChange {
    std::vector<std::uint32_t> order;
    // The new leader when slot 0 took part.
    std::optional<std::uint32_t> leader;
};

// The formation after a character change reply: the two characters swapped on status 0,
// nullopt (nothing changes) otherwise or when either is not in the formation.
[[nodiscard]] std::optional<FormationChange> applyCharacterChange(std::span<const std::uint32_t> order,
                                                                  std::uint32_t startCharacterId,
                                                                  std::uint32_t endCharacterId,
                                                                  std::uint32_t status);

struct RecoveryOutcome {
    // False for a failure, which the item service reports as an error.
    bool handled = false;
    bool setsStamina = false;
    bool setsJewels = false;
    bool setsTimeToRecover = false;
    std::optional<std::string_view> text;
};

// What a stamina-recovery reply does; anything but the expected reply (the status mismatch
// included) is a failure with no text.
[[nodiscard]] RecoveryOutcome recoveryOutcome(const Message& reply);

// Items whose owned counts decide whether the recovery dialog has anything to offer.
inline constexpr std::uint32_t RECOVERY_ITEM_IDS[] = {1, 32, 33};
// "行動力回復アイテムを持っていません。" when items 1, 32 and 33 add up to none.
[[nodiscard]] std::optional<std::string_view> recoveryItemsRefusal(const List<CmddItem>& ownedItems);

} // namespace vesk::data
