/*
 * Turns replies about presents, sweets, missions and login bonuses into what the screens show.
 * Receive results carry just an id and a status, so names and amounts are looked up in the list
 * shown earlier, with general texts when the id is not found there. One result gets a detailed
 * text, and several get a summary. Mission numbers and login days count from 1 and are
 * range-checked before they become array indexes.
 */
#include "vesk/data/rules/PresentRules.hpp"

#include "vesk/data/detail/Text.hpp"
#include "vesk/data/rules/CostumeRules.hpp"

namespace vesk::data {
namespace {

constexpr std::string_view CLOSET_FULL = "クローゼットがいっぱいで\n受け取れませんでした。";
// Tested in both the single and the summary path, so the two agree on which status means a full
// closet.
constexpr std::uint32_t CLOSET_FULL_STATUS = 2;

// Returns the first entry with the id, skipping nulls. Null means not found, and callers must then
// use a text without a name.
std::shared_ptr<CmddReceiveItem> presentOf(const List<CmddReceiveItem>& listed, double receiveBoxId)
{
    if (listed) {
        for (const auto& present : *listed) {
            if (present && present->receiveBoxId == receiveBoxId) {
                return present;
            }
        }
    }
    return nullptr;
}

// Dereferences without a test, so the present must be non-null.
std::string nameOf(const std::shared_ptr<CmddReceiveItem>& present)
{
    return present->itemName.value_or("");
}

ReceiveOutcome singleOutcome(const List<CmddReceiveItem>& listed, const CmddReceiveItemResult& result)
{
    ReceiveOutcome outcome;
    const auto present = presentOf(listed, result.receiveBoxId);
    if (result.status == 0) {
        outcome.received.push_back(result.receiveBoxId);
        outcome.shownItem = present;
        outcome.text =
            present
                ? detail::fill("「{0}」\n×{1}{2}\nをGETしました！",
                               {nameOf(present), std::to_string(present->num), itemUnit(present->itemUnit)})
                : "アイテムをGETしました！";
        return outcome;
    }
    // A failure asks for a reload and leaves received and shownItem untouched. The closet text
    // needs no item name, so it applies whether or not the present was found.
    outcome.reload = true;
    if (result.status == CLOSET_FULL_STATUS) {
        outcome.text = CLOSET_FULL;
    } else {
        outcome.text = present
                           ? detail::fill("「{0}」\nがいっぱいで受け取れませんでした。", {nameOf(present)})
                           : "同種のアイテムが\nいっぱいで受け取れませんでした。";
    }
    return outcome;
}

} // namespace

ReceiveOutcome receiveOutcome(const List<CmddReceiveItem>& listed, const CmdGetReceiveBoxItemResp& reply)
{
    if (!reply.receiveItemResultList) {
        return {"エラーの為、受け取りできませんでした"};
    }
    const auto& results = *reply.receiveItemResultList;
    // The detailed text needs exactly one result that is not null; anything else goes through the
    // summary below.
    if (results.size() == 1 && results.front()) {
        return singleOutcome(listed, *results.front());
    }
    ReceiveOutcome outcome;
    for (const auto& result : results) {
        if (!result) {
            continue;
        }
        if (result->status == 0) {
            outcome.received.push_back(result->receiveBoxId);
            continue;
        }
        // The first failure sets the text and later ones are passed over. The loop must still run
        // on, because successes after a failure have to be recorded: statuses 0, 2, 1, 0 give two
        // received ids and the closet text.
        if (outcome.reload) {
            continue;
        }
        outcome.reload = true;
        const auto present = presentOf(listed, result->receiveBoxId);
        if (result->status == CLOSET_FULL_STATUS) {
            outcome.text = CLOSET_FULL;
        } else {
            outcome.text = present ? detail::fill("「{0}」\nが受け取れませんでした。", {nameOf(present)})
                                   : "受け取れないアイテムがありました。";
        }
    }
    if (!outcome.reload) {
        outcome.text = "全てのプレゼントを受け取りました";
    }
    return outcome;
}

std::optional<std::string_view> sweetsDialogRefusal(const CmdGetCurrentSweetsInfoResp& info)
{
    // Refuses from 7 stars upwards; 6 is still accepted.
    if (info.starNum > 6) {
        return "プレゼントできるスイーツ数が\n上限に達してしまったため\nプレゼントできませんでした。";
    }
    return std::nullopt;
}

std::optional<std::string_view> sweetsFullText(const CmdGetCurrentSweetsInfoResp& info)
{
    if (info.starPartsNum >= 5) {
        return "これ以上スイーツを上げることは\nできません";
    }
    return std::nullopt;
}

std::optional<std::string_view> noSweetsText(const CmdGetGivableSweetsListResp& list)
{
    if (!list.listSweetsItem || list.listSweetsItem->empty()) {
        return "スイーツを持っていません。\nショップへ行きますか？";
    }
    return std::nullopt;
}

std::string sweetsQuestion(std::string_view sweetName)
{
    return std::string(sweetName) + "\nをプレゼントしますか？";
}

std::string_view giveSweetsSound(const CmdGiveSweetsResp& reply)
{
    // Depends on whether the star count rose; an unchanged count gets the other sound.
    return reply.starNum > reply.prevStarNum ? "se_013" : "se_014";
}

std::array<std::optional<MissionCell>, 9> missionCells(const List<CmddMissionStatus>& missions)
{
    std::array<std::optional<MissionCell>, 9> cells;
    // Index 4, mission number 5, stays nullopt because it holds no mission. The other eight start
    // with a default cell, so missions absent from the list still have one.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i != 4) {
            cells[i] = MissionCell{};
        }
    }
    if (!missions) {
        return cells;
    }
    for (const auto& mission : *missions) {
        // Keeps the index below within 0 to 8 and the cell at index 4 empty: number 9 goes to
        // index 8, and 0 or 10 is skipped. If a number occurs twice, the later entry replaces the
        // earlier.
        if (!mission || mission->missionNumber < 1 || mission->missionNumber > 9 ||
            mission->missionNumber == 5) {
            continue;
        }
        const MissionCellState state = mission->clearStatus == 2   ? MissionCellState::Open
                                       : mission->clearStatus == 1 ? MissionCellState::Opening
                                                                   : MissionCellState::Closed;
        cells[mission->missionNumber - 1] = MissionCell{state, mission->name};
    }
    return cells;
}

std::string_view bingoName(std::uint32_t bingoType)
{
    return bingoType == 9 ? "ビンゴALL" : "ビンゴ";
}

std::vector<std::string> bingoAnnouncements(const List<CmddMissionBingoReward>& rewards)
{
    std::vector<std::string> texts;
    if (!rewards) {
        return texts;
    }
    for (const auto& reward : *rewards) {
        // Announces rewards with clearStatus 1 and passes over other values, so the result can be
        // empty even when rewards exist.
        if (reward && reward->clearStatus == 1) {
            texts.push_back(
                detail::fill("{0}達成！\n\n{1} をGETしました。\nプレゼントBOXへ送られます。",
                             {bingoName(reward->bingoType), reward->rewardItemName.value_or("")}));
        }
    }
    return texts;
}

std::optional<LoginStamp> loginBonusStamp(const CmddLoginBonus& bonus)
{
    // Both lists must exist before their sizes are read, and they must match in length. A day is
    // accepted from 1 up to the item count, at most 9: with seven items, day 7 gives index 6 and
    // day 8 gives nullopt. Refusing day 0 also keeps the subtraction below from wrapping.
    if (!bonus.markList || !bonus.itemList || bonus.markList->size() != bonus.itemList->size() ||
        bonus.itemList->size() > 9 || bonus.day < 1 || bonus.day > 9 || bonus.day > bonus.itemList->size()) {
        return std::nullopt;
    }
    const std::size_t index = bonus.day - 1;
    const auto& item = (*bonus.itemList)[index];
    if (!item) {
        return std::nullopt;
    }
    return LoginStamp{
        index, item,
        detail::fill("「{0}」×{1}{2}\nをGET！\nアイテムはプレゼントBOXに入ります。",
                     {item->name.value_or(""), std::to_string(item->num), itemUnit(item->unit)})};
}

std::string_view loginBonusAnimation(const CmddLoginBonus& bonus)
{
    // The view may point into the bonus, so the bonus must outlive it.
    return bonus.animationName && !bonus.animationName->empty() ? std::string_view(*bonus.animationName)
                                                                : "bonus";
}

} // namespace vesk::data
