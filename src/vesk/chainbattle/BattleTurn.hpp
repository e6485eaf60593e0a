#pragma once
// The enemy banner of the side-view scene: the enemy's number out of the number of enemies, each
// one digit (capped at 9), played once.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class BattleTurn : public BattleWidget {
public:
    static constexpr std::int32_t CAP = 9;

    BattleTurn(Bundle bundle, std::int32_t enemyNumber, std::int32_t enemyCount);
    // Builds the clip, sets both digits and plays "total".
    void play();

private:
    std::int32_t turn_;
    std::int32_t maxTurn_;
};

} // namespace vesk::chainbattle
