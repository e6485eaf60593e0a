/*
 * Interprets chain-battle data and server replies for the battle flow without keeping state.
 * Replies are first sorted by their dynamic type and then by status into a reaction, which
 * startQuestText can turn into dialog text. Sphere choice, drop counting and the rank walk read
 * message lists and ratios that may hold nulls or NaN, and treat those as absent. addDrops alone
 * changes an argument, adding to the counts its caller keeps.
 */
#include "vesk/data/rules/BattleRules.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::data {
namespace {

// A NaN ratio counts as 0. Subtracted as it is, it would make the draw NaN, every later comparison
// would fail and the result would be None.
double ratio(double value)
{
    return std::isnan(value) ? 0.0 : value;
}

} // namespace

SpecialSphere specialSphereKind(double draw, const CmddChainBattleParty& party)
{
    const std::pair<double, SpecialSphere> order[] = {{party.timeSphereRatio, SpecialSphere::Time},
                                                      {party.feverSphereRatio, SpecialSphere::Fever},
                                                      {party.healSphereRatio, SpecialSphere::Heal},
                                                      {party.changeSphereRatio, SpecialSphere::Change}};
    // The ratios form consecutive slices of the draw's range. With time 0.1 and fever 0.2, a draw
    // of 0.25 falls to 0.15 and then to -0.05, which picks Fever. A zero ratio is never picked for
    // a draw of 0 or more, and a draw beyond the sum of the ratios gives None.
    for (const auto& [share, kind] : order) {
        draw -= ratio(share);
        if (draw < 0) {
            return kind;
        }
    }
    return SpecialSphere::None;
}

std::int32_t battleSeconds(std::int32_t limitTime)
{
    return limitTime <= 0 ? 10 : limitTime;
}

std::optional<SphereColour> sphereColour(std::int32_t charId)
{
    // The range check comes before the cast because the enumerators run from 1 to 6; other ids
    // have no colour.
    if (charId < 1 || charId > 6) {
        return std::nullopt;
    }
    return static_cast<SphereColour>(charId);
}

void addDrops(DropCounts& counts, const List<CmddChainBattleDrop>& drops)
{
    if (!drops) {
        return;
    }
    // Null entries and types outside 1 to 5 leave the counts as they were. Counts accumulate, so
    // passing the same list twice adds it twice.
    for (const auto& drop : *drops) {
        if (!drop) {
            continue;
        }
        switch (drop->type) {
        case 1:
            counts.commonBoxes += drop->value;
            break;
        case 2:
            counts.rareBoxes += drop->value;
            break;
        case 3:
            counts.highRareBoxes += drop->value;
            break;
        case 4:
            counts.superRareBoxes += drop->value;
            break;
        case 5:
            counts.gold += drop->value;
            break;
        default:
            break;
        }
    }
}

std::shared_ptr<CmddChainBattleEnemyParty> enemyPartyFor(const CmddChainBattleData& data,
                                                         std::size_t battleIndex)
{
    if (!data.enemyPartyList || battleIndex >= data.enemyPartyList->size()) {
        return nullptr;
    }
    // The entry itself may be null, so callers must test the result even for an index within the
    // list.
    return (*data.enemyPartyList)[battleIndex];
}

RankPosition rankAt(const CmddChainBattleTreasure& treasure, std::int64_t total)
{
    RankPosition position{std::min(treasure.rankBefore, RANK_MAX), 0, 0};
    // Without a usable first entry there is no base to measure from, so the capped starting rank
    // is returned with no experience and an empty gauge.
    if (!treasure.expTable || treasure.expTable->empty() || !treasure.expTable->front()) {
        return position;
    }
    const auto& table = *treasure.expTable;
    std::size_t reached = 0;
    // Entry 0 stands for rankBefore and entry i for rankBefore + i. With rankBefore 10, totals
    // 100, 200 and 350 and a running total of 260, the walk stops at entry 1, rank 11. A null
    // entry ends the walk just as the end of the table does, so table[reached] stays non-null.
    while (reached + 1 < table.size() && table[reached + 1] && table[reached + 1]->total <= total &&
           treasure.rankBefore + static_cast<std::int64_t>(reached) + 1 <= RANK_MAX) {
        ++reached;
    }
    position.rank = static_cast<std::int32_t>(
        std::min<std::int64_t>(treasure.rankBefore + static_cast<std::int64_t>(reached), RANK_MAX));
    // A total below the first entry's total would be negative here, so it counts as 0.
    position.expInRank = std::max<std::int64_t>(0, total - table[reached]->total);
    const bool hasNext = reached + 1 < table.size() && table[reached + 1] && position.rank < RANK_MAX;
    if (!hasNext) {
        position.gauge = 1.0;
    } else if (table[reached + 1]->next > 0) {
        // The divisor is the following entry's `next`. Continuing the example, 260 - 200 = 60
        // experience over a `next` of 150 gives 0.4. When `next` is not above 0, the division is
        // skipped and the gauge stays 0.
        position.gauge =
            std::clamp(static_cast<double>(position.expInRank) / table[reached + 1]->next, 0.0, 1.0);
    }
    return position;
}

std::string_view rewardSound(std::int32_t rarity)
{
    return rarity == 1 || rarity == 2 ? "se_019" : "se_020";
}

StartQuestReaction startQuestReaction(const Message& reply)
{
    if (dynamic_cast<const CmdErrorStatusMismatch*>(&reply) != nullptr) {
        return StartQuestReaction::StatusMismatch;
    }
    const auto* start = dynamic_cast<const CmdStartQuestResp*>(&reply);
    if (start == nullptr) {
        return StartQuestReaction::Failed;
    }
    switch (start->status) {
    case 0:
        // Status 0 alone is not enough: without battle data the start counts as failed.
        return start->battleData ? StartQuestReaction::Start : StartQuestReaction::Failed;
    case 1:
        return StartQuestReaction::NotEnoughStamina;
    case 2:
        return StartQuestReaction::Expired;
    default:
        return StartQuestReaction::Failed;
    }
}

std::optional<std::string_view> startQuestText(StartQuestReaction reaction)
{
    switch (reaction) {
    case StartQuestReaction::NotEnoughStamina:
        return "行動力が足りません。\nアイテムを使って回復しますか？";
    case StartQuestReaction::Expired:
        return "有効期限切れのため、\nクエストの開始に失敗しました。";
    case StartQuestReaction::Failed:
        return "クエストの開始に失敗しました。";
    default:
        return std::nullopt;
    }
}

ContinueReaction continueReaction(const Message& reply)
{
    if (dynamic_cast<const CmdErrorStatusMismatch*>(&reply) != nullptr) {
        return ContinueReaction::StatusMismatch;
    }
    const auto* resp = dynamic_cast<const CmdContinueBattleResp*>(&reply);
    // The null test must come first, since a reply of another type has no status to read. Passing
    // it leaves just statuses 0 and 1.
    if (resp == nullptr || resp->status > 1) {
        return ContinueReaction::Error;
    }
    return resp->status == 0 ? ContinueReaction::Continue : ContinueReaction::NotEnoughJewels;
}

std::optional<std::string> newAreaUrn(const CmdEndQuestResp& reply)
{
    // Either id being 0 means there is no new area to point to.
    if (reply.newQuestId == 0 || reply.newAreaId == 0) {
        return std::nullopt;
    }
    return "urn:quest:area:" + std::to_string(reply.newAreaId);
}

} // namespace vesk::data
