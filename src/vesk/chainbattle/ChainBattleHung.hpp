#pragma once
// The view of a hung enemy (ids 1 to 30): its family's animation, with every range in the suffix
// of the enemy's colour; it slides in waiting and has no walk.

#include "vesk/chainbattle/EnemyFigure.hpp"

namespace vesk::chainbattle {

class ChainBattleHung : public EnemyFigure {
public:
    static constexpr std::int32_t FAMILY_SIZE = 6;

    // "{0}" is the colour suffix "red", "blu", "yel", "pin", "pur" or "gre".
    [[nodiscard]] static const PoseTable& poses();
    // "avatar_hung_a" for 1 to 6 ... "avatar_hung_boss" for 25 to 30; empty outside.
    [[nodiscard]] static std::string animationOf(std::int32_t enemyId);
    // The suffix of an enemy's colour; empty without a colour.
    [[nodiscard]] static std::string suffixOf(std::int32_t enemyId);

    ChainBattleHung(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                    std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context);
};

} // namespace vesk::chainbattle
