#pragma once
// The rank that the result panel shows for a running total of exp: entry k of the treasure's exp
// table belongs to rank (rank before + k), its `total` the exp at which that rank begins and its
// `next` the exp from the rank below. The walk shows 999 from the total of rank 998 on; a table
// that ends before the walk does stops at its last rank with a full gauge.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>

namespace vesk::chainbattle {

class RankWalk {
public:
    static constexpr std::int32_t RANK_CAP = 999;

    struct Shown {
        std::int32_t rank = 0;
        std::int64_t currentExp = 0;
        std::int64_t nextExp = 0;
        // The filled share of the gauge, 0 to 1; never NaN.
        double gauge = 0;
        bool operator==(const Shown&) const = default;
    };

    RankWalk() = default;
    RankWalk(data::List<data::CmddChainBattleExpTable> table, std::int32_t rankBefore);

    // The entry of the rank; none outside the table.
    [[nodiscard]] std::optional<std::int64_t> getTotalExpByRank(std::int32_t rank) const;
    [[nodiscard]] std::optional<std::int64_t> getNextExpByRank(std::int32_t rank) const;

    // A total below the first entry's shows the rank before without exp in it.
    [[nodiscard]] Shown at(std::int64_t totalExp) const;

private:
    [[nodiscard]] const data::CmddChainBattleExpTable* entry(std::int32_t rank) const;

    data::List<data::CmddChainBattleExpTable> table_;
    std::int32_t rankBefore_ = 0;
};

} // namespace vesk::chainbattle
