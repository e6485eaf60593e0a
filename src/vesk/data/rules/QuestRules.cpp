/*
 * Turns area lists, assist lists and server replies into what the quest, formation and recovery
 * screens show or change. Each function works from its arguments alone and keeps no state.
 * Refusals come back as an optional text, where nullopt means the action may go ahead.
 */
#include "vesk/data/rules/QuestRules.hpp"

#include <algorithm>

namespace vesk::data {
namespace {

template <class T>
void appendPresent(std::vector<std::shared_ptr<T>>& out, const List<T>& list)
{
    if (list) {
        out.insert(out.end(), list->begin(), list->end());
    }
}

} // namespace

std::vector<std::uint32_t> shownAreaIds(std::span<const std::uint32_t> mapFileIds,
                                        const List<CmddArea>& areaList)
{
    // The outer loop runs over the map file's ids, so they set the order: ids 3, 1, 2 with areas 1
    // and 3 listed give 3, 1. Null area entries are skipped.
    std::vector<std::uint32_t> shown;
    if (!areaList) {
        return shown;
    }
    for (const auto id : mapFileIds) {
        const bool listed = std::any_of(areaList->begin(), areaList->end(),
                                        [id](const auto& area) { return area && area->areaId == id; });
        if (listed) {
            shown.push_back(id);
        }
    }
    return shown;
}

QuestClearKind questClearKind(std::uint32_t clearStatus)
{
    switch (clearStatus) {
    case 0:
        return QuestClearKind::New;
    case 2:
        return QuestClearKind::Cleared;
    default:
        return QuestClearKind::Played;
    }
}

std::vector<std::shared_ptr<CmddAssist>> assistOrder(const CmdGetAssistListResp& reply)
{
    std::vector<std::shared_ptr<CmddAssist>> assists;
    appendPresent(assists, reply.assistFriendList);
    appendPresent(assists, reply.assistRandomList);
    return assists;
}

std::optional<std::string_view> supportItemsRefusal(std::span<const std::uint32_t> prices, std::uint32_t gold)
{
    // Summed in 64 bits so that several large 32-bit prices cannot wrap round to an affordable
    // total. Spending everything is allowed: 300 + 200 passes with 500 gold and is refused with
    // 499.
    std::uint64_t total = 0;
    for (const auto price : prices) {
        total += price;
    }
    return total > gold ? std::optional<std::string_view>("所持ゴールドが足りません") : std::nullopt;
}

bool characterChangeSends(std::uint32_t startCharacterId, std::uint32_t endCharacterId)
{
    return startCharacterId != endCharacterId;
}

std::optional<FormationChange> applyCharacterChange(std::span<const std::uint32_t> order,
                                                    std::uint32_t startCharacterId,
                                                    std::uint32_t endCharacterId, std::uint32_t status)
{
    const auto start = std::find(order.begin(), order.end(), startCharacterId);
    const auto end = std::find(order.begin(), order.end(), endCharacterId);
    if (status != 0 || start == order.end() || end == order.end()) {
        return std::nullopt;
    }
    // The swap works on a copy, so the caller's order stays as it was. With 7, 8, 9, changing 9
    // and 7 gives 9, 8, 7 and leader 9; changing 8 and 9 leaves the leader empty because slot 0 is
    // untouched.
    FormationChange change{{order.begin(), order.end()}, std::nullopt};
    const auto a = static_cast<std::size_t>(start - order.begin());
    const auto b = static_cast<std::size_t>(end - order.begin());
    std::swap(change.order[a], change.order[b]);
    if (a == 0 || b == 0) {
        change.leader = change.order[0];
    }
    return change;
}

// The braces follow the field order of RecoveryOutcome: handled, stamina, jewels, time to recover,
// text. Stamina is set in every handled case, even when nothing was recovered, while the recovery
// time is set on success only.
RecoveryOutcome recoveryOutcome(const Message& reply)
{
    if (const auto* byItem = dynamic_cast<const CmdRecoveryByItemResp*>(&reply)) {
        if (byItem->status == 0) {
            return {true, true, false, true, "行動力を回復しました。"};
        }
        if (byItem->status == 2) {
            return {true, true, false, false, "行動力はすでに回復しています。"};
        }
    } else if (const auto* inJewel = dynamic_cast<const CmdRecoveryInJewelResp*>(&reply)) {
        switch (inJewel->status) {
        case 0:
            return {true, true, true, true, "行動力を回復しました。"};
        case 1:
            return {true, true, true, false, "ジュエル不足です。"};
        case 2:
            return {true, true, true, false,
                    "行動力はすでに回復済みのため、\nジュエル消費は行われませんでした。"};
        default:
            break;
        }
    }
    // Reached by other message types and by statuses not listed above, such as 1 from an item
    // reply; the defaults leave handled false.
    return {};
}

std::optional<std::string_view> recoveryItemsRefusal(const List<CmddItem>& ownedItems)
{
    // A null list and null entries count as owning nothing, so both lead to the refusal.
    std::uint64_t owned = 0;
    if (ownedItems) {
        for (const auto& item : *ownedItems) {
            if (item && std::find(std::begin(RECOVERY_ITEM_IDS), std::end(RECOVERY_ITEM_IDS), item->itemId) !=
                            std::end(RECOVERY_ITEM_IDS)) {
                owned += item->num;
            }
        }
    }
    return owned == 0 ? std::optional<std::string_view>("行動力回復アイテムを持っていません。")
                      : std::nullopt;
}

} // namespace vesk::data
