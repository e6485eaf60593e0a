/*
 * Describes an enemy that reuses the party avatar's animation. The code here supplies only data:
 * avatarLook() fills a Look from the bean and poses() gives its label table, while EnemyFigure
 * does the rest.
 */
#include "vesk/chainbattle/ChainBattleEnemy.hpp"

#include "vesk/chainbattle/bean/ChainBattleEnemyBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

namespace vesk::chainbattle {
namespace {

EnemyFigure::Look avatarLook(const ChainBattleEnemyBean& enemy)
{
    const auto* colour = enemy.color();
    EnemyFigure::Look look;
    look.animation = "avatar_party";
    look.badgeX = -15;
    look.badgeY = 100;
    look.playerScaleX = -1;
    // The Look keeps a bare pointer, which stays valid because the table is a function-local
    // static.
    look.poses = &ChainBattleEnemy::poses();
    // Colour id 6 gives "06"; without a colour the fill is empty.
    look.fill = colour ? "0" + std::to_string(colour->id()) : std::string();
    look.effect = PoseRange{"avatar_eff_nor_atc_ch{0}_start", "avatar_eff_nor_atc_ch{0}_end", false};
    look.walksIn = true;
    return look;
}

} // namespace

const PoseTable& ChainBattleEnemy::poses()
{
    static const PoseTable table{
        {Pose::Walk, {"walk_start", "walk_loop", true}},
        {Pose::Wait, {"wait_start", "wait_loop", true}},
        {Pose::Attack, {"bat_atc_ch{0}_start", "bat_atc_ch{0}_end", false}},
        {Pose::Damage, {"damage_start", "damage_end", false}},
        {Pose::Dead, {"dead_start", "dead_end", false}},
    };
    return table;
}

// enemy is copied, not moved, because avatarLook(*enemy) reads it in the same argument list, whose
// evaluation order is unspecified.
ChainBattleEnemy::ChainBattleEnemy(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                                   std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context)
    : EnemyFigure(bundle, projects, enemy, context, avatarLook(*enemy))
{
}

} // namespace vesk::chainbattle
