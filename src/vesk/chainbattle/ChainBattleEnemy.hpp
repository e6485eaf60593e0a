#pragma once
// The view of enemy 31: character 6's dressed avatar, mirrored to face the party, attacking with
// its colour's range and mirrored effect; it walks in from the left.

#include "vesk/chainbattle/EnemyFigure.hpp"

namespace vesk::chainbattle {

class ChainBattleEnemy : public EnemyFigure {
public:
    // "{0}" is the colour code "01" to "06".
    [[nodiscard]] static const PoseTable& poses();

    ChainBattleEnemy(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                     std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context);

    using EnemyFigure::walk;
};

} // namespace vesk::chainbattle
