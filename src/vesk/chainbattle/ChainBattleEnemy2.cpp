/*
 * Describes an enemy with its own animation and fixed labels, leaving the behaviour to
 * EnemyFigure. Neither the poses nor the effect contain "{0}", so the look is the same whatever
 * the enemy's bean holds.
 */
#include "vesk/chainbattle/ChainBattleEnemy2.hpp"

namespace vesk::chainbattle {
namespace {

EnemyFigure::Look enemyLook()
{
    EnemyFigure::Look look;
    look.animation = "avatar_enemy";
    look.badgeX = -15;
    look.badgeY = 100;
    look.playerX = -10;
    // Only the address is kept; the static table behind it outlives every figure.
    look.poses = &ChainBattleEnemy2::poses();
    look.effect = PoseRange{"avatar_eff_atk_start", "avatar_eff_atk_end", false};
    look.walksIn = true;
    return look;
}

} // namespace

const PoseTable& ChainBattleEnemy2::poses()
{
    static const PoseTable table{
        {Pose::Walk, {"walk_start", "walk_loop", true}},
        {Pose::Wait, {"wait_start", "wait_loop", true}},
        {Pose::Attack, {"bat_atc_chene_start", "bat_atc_chene_end", false}},
        {Pose::Damage, {"damage_start", "damage_end", false}},
        {Pose::Dead, {"dead_start", "dead_end", false}},
    };
    return table;
}

// enemy can be moved here because enemyLook() takes nothing from it.
ChainBattleEnemy2::ChainBattleEnemy2(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                                     std::shared_ptr<ChainBattleEnemyBean> enemy,
                                     const FigureContext& context)
    : EnemyFigure(bundle, projects, std::move(enemy), context, enemyLook())
{
}

} // namespace vesk::chainbattle
