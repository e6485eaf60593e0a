#pragma once
// The view of enemies 32 to 37: the enemy figure with the id's own texture, 10 units left of its
// place, striking with the enemy range and a mirrored effect; it walks in from the left.

#include "vesk/chainbattle/EnemyFigure.hpp"

namespace vesk::chainbattle {

class ChainBattleEnemy2 : public EnemyFigure {
public:
    [[nodiscard]] static const PoseTable& poses();

    ChainBattleEnemy2(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                      std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context);

    using EnemyFigure::walk;
};

} // namespace vesk::chainbattle
