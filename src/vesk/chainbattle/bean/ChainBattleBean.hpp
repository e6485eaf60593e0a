#pragma once
// The changing state of one battle, shared by the puzzle, its widgets and the side-view scene:
// the party, the enemies fought in list order, the skill points and the quest's tallies.

#include "vesk/chainbattle/bean/ChainBattleEnemyBean.hpp"
#include "vesk/chainbattle/bean/ChainBattlePartyBean.hpp"
#include "vesk/model/data/ChainBattleScore.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vesk::chainbattle {

class ChainBattleBean {
public:
    // The enemy being fought; null once the index has left the list.
    [[nodiscard]] std::shared_ptr<ChainBattleEnemyBean> getCurrentEnemyBean() const;

    std::shared_ptr<ChainBattlePartyBean> partyBean;
    std::vector<std::shared_ptr<ChainBattleEnemyBean>> enemyList;
    std::int32_t currentEnemyIdx = 0;
    std::int32_t skillPoint = 0;
    // One object for all battles of the quest; a new bean starts with a fresh one.
    std::shared_ptr<model::ChainBattleScore> battleScore = std::make_shared<model::ChainBattleScore>();
    std::string bgImage;
};

} // namespace vesk::chainbattle
