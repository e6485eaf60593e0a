/*
 * Resolves the current index to the enemy object that the list itself shares, so changes made
 * through the result show there too.
 */
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"

namespace vesk::chainbattle {

std::shared_ptr<ChainBattleEnemyBean> ChainBattleBean::getCurrentEnemyBean() const
{
    if (currentEnemyIdx < 0 || static_cast<std::size_t>(currentEnemyIdx) >= enemyList.size()) {
        return nullptr;
    }
    return enemyList[static_cast<std::size_t>(currentEnemyIdx)];
}

} // namespace vesk::chainbattle
