/*
 * Turns a running exp total into the rank, exp and gauge to show, by walking the exp table upwards
 * from the rank before the quest. The walk in at() reads the table through the two getters, and
 * both rely on entry() for the bounds, so a missing entry reaches it as an empty optional and ends
 * the walk. No progress is kept between calls, so totals may be asked for in any order.
 */
#include "vesk/chainbattle/result/RankWalk.hpp"

#include <algorithm>

namespace vesk::chainbattle {

RankWalk::RankWalk(data::List<data::CmddChainBattleExpTable> table, std::int32_t rankBefore)
    : table_(std::move(table)), rankBefore_(rankBefore)
{
}

const data::CmddChainBattleExpTable* RankWalk::entry(std::int32_t rank) const
{
    if (!table_ || rank < rankBefore_) {
        return nullptr;
    }
    // The subtraction is done in 64 bits so that it cannot overflow. With a rank before of 10,
    // rank 12 reads index 2.
    const auto index = static_cast<std::size_t>(static_cast<std::int64_t>(rank) - rankBefore_);
    return index < table_->size() ? (*table_)[index].get() : nullptr;
}

std::optional<std::int64_t> RankWalk::getTotalExpByRank(std::int32_t rank) const
{
    const auto* found = entry(rank);
    return found ? std::optional<std::int64_t>(found->total) : std::nullopt;
}

std::optional<std::int64_t> RankWalk::getNextExpByRank(std::int32_t rank) const
{
    const auto* found = entry(rank);
    return found ? std::optional<std::int64_t>(found->next) : std::nullopt;
}

RankWalk::Shown RankWalk::at(std::int64_t totalExp) const
{
    for (std::int64_t r = rankBefore_;; ++r) {
        if (r >= RANK_CAP) {
            return {RANK_CAP, 0, 0, 0};
        }
        const auto rank = static_cast<std::int32_t>(r);
        const auto total = getTotalExpByRank(rank);
        if (!total) {
            // The table ends here: its last rank, full, or the rank before for an empty table.
            const std::int32_t last = std::max(rankBefore_, rank - 1);
            // For an empty table the fallback is the total itself, which makes the shown exp 0.
            const auto lastTotal = getTotalExpByRank(last).value_or(totalExp);
            return {last, std::max<std::int64_t>(0, totalExp - lastTotal), 0, 1};
        }
        // The rank before is reached whatever the total; the walk looks from the rank above it.
        if (rank > rankBefore_ && totalExp < *total) {
            // Example: rank 10 begins at 100, rank 11 at 250 with a next of 150. A total of 160 is
            // below 250, so the result is rank 10 with 60 of 150 and a gauge of 0.4.
            const std::int64_t current =
                std::max<std::int64_t>(0, totalExp - getTotalExpByRank(rank - 1).value_or(0));
            const std::int64_t next = getNextExpByRank(rank).value_or(0);
            const double gauge = next > 0 ? static_cast<double>(current) / static_cast<double>(next) : 0;
            return {rank - 1, current, next, gauge};
        }
    }
}

} // namespace vesk::chainbattle
