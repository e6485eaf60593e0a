/*
 * Creates an enemy at full hit points and derives its colour from its id on demand; that colour
 * then decides the damage factor.
 */
#include "vesk/chainbattle/bean/ChainBattleEnemyBean.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include <array>

namespace vesk::chainbattle {

ChainBattleEnemyBean::ChainBattleEnemyBean(const data::CmddChainBattleEnemy& enemy)
    : enemyId(enemy.enemyId), atk(enemy.atk), hp(enemy.maxHp), maxHp(enemy.maxHp),
      atkInterval(enemy.atkInterval), isBoss(enemy.isBoss)
{
}

const ColorSphereType* ChainBattleEnemyBean::colorOf(std::int32_t enemyId)
{
    // Ids 1 to 30 cycle through the colours; 31 to 37 have one each.
    static constexpr std::array<int, 7> LATE_IDS{6, 3, 5, 4, 4, 1, 6};
    if (enemyId >= ENEMY_ID_FIRST && enemyId <= 30) {
        // Ids 1 and 7 both give colour 1, and id 30 gives colour 6.
        return ColorSphereType::fromId((enemyId - 1) % ColorSphereType::NUM_TYPES + 1);
    }
    if (enemyId > 30 && enemyId <= ENEMY_ID_LAST) {
        return ColorSphereType::fromId(LATE_IDS[static_cast<std::size_t>(enemyId - 31)]);
    }
    return nullptr;
}

double ChainBattleEnemyBean::getRegist(const ColorSphereType& colour) const
{
    // Comparing addresses is enough because each colour is one shared constant. An id without a
    // colour yields null, which matches nothing and leaves 1.0.
    return color() == &colour ? 1.5 : 1.0;
}

} // namespace vesk::chainbattle
