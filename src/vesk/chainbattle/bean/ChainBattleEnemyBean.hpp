#pragma once
// One enemy of a battle: its kind, strike, hit points, the attack points taken from it in the
// current turn and not yet replayed, its strike interval and its drops.

#include "vesk/chainbattle/bean/ChainBattleDropBean.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class ColorSphereType;

class ChainBattleEnemyBean {
public:
    // Enemy ids run from 1 to 37.
    static constexpr std::int32_t ENEMY_ID_FIRST = 1;
    static constexpr std::int32_t ENEMY_ID_LAST = 37;

    // Copies the kind, strike, maximum, interval and boss flag; hp is the maximum, no drop list.
    explicit ChainBattleEnemyBean(const data::CmddChainBattleEnemy& enemy);

    // The colour of an enemy id; null outside 1 to 37.
    [[nodiscard]] static const ColorSphereType* colorOf(std::int32_t enemyId);
    [[nodiscard]] const ColorSphereType* color() const { return colorOf(enemyId); }
    // 1.5 for the enemy's own colour (the one that hits it hard), else 1.
    [[nodiscard]] double getRegist(const ColorSphereType& colour) const;
    [[nodiscard]] bool isCritical(const ColorSphereType& colour) const { return getRegist(colour) >= 1.2; }

    std::int32_t enemyId = 0;
    std::int32_t atk = 0;
    std::int32_t hp = 0;
    std::int32_t attackPoint = 0;
    std::int32_t maxHp = 0;
    std::int32_t atkInterval = 0;
    bool isBoss = false;
    // None when the record carries no list, which differs from an empty one.
    ChainBattleDropBean::List dropList;
};

} // namespace vesk::chainbattle
