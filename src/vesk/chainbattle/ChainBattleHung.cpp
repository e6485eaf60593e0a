/*
 * Turns an enemy id into the Look that the EnemyFigure base is constructed with. The id gives the
 * animation by arithmetic, in blocks of six, while the suffix comes from a colour lookup in
 * ChainBattleEnemyBean. The class adds no state of its own, so whatever is particular to it passes
 * through hungLook.
 */
#include "vesk/chainbattle/ChainBattleHung.hpp"

#include "vesk/chainbattle/bean/ChainBattleEnemyBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include <array>

namespace vesk::chainbattle {
namespace {

constexpr std::array<const char*, 5> FAMILIES{"avatar_hung_a", "avatar_hung_b", "avatar_hung_c",
                                              "avatar_hung_strength", "avatar_hung_boss"};
constexpr std::array<const char*, 6> SUFFIXES{"red", "blu", "yel", "pin", "pur", "gre"};

EnemyFigure::Look hungLook(std::int32_t enemyId)
{
    EnemyFigure::Look look;
    look.animation = ChainBattleHung::animationOf(enemyId);
    look.badgeX = 15;
    look.badgeY = 110;
    look.poses = &ChainBattleHung::poses();
    look.fill = ChainBattleHung::suffixOf(enemyId);
    return look;
}

} // namespace

const PoseTable& ChainBattleHung::poses()
{
    static const PoseTable table{
        {Pose::Wait, {"wait_start_{0}", "wait_loop_{0}", true}},
        {Pose::Attack, {"bat_atc_ch17_start_{0}", "bat_atc_ch17_end_{0}", false}},
        {Pose::Damage, {"damage_start_{0}", "damage_end_{0}", false}},
        {Pose::Dead, {"dead_start_{0}", "dead_end_{0}", false}},
    };
    return table;
}

std::string ChainBattleHung::animationOf(std::int32_t enemyId)
{
    if (enemyId < 1 || enemyId > FAMILY_SIZE * static_cast<std::int32_t>(FAMILIES.size())) {
        return {};
    }
    // Id 6 gives 5 / 6 = 0, id 7 gives 6 / 6 = 1 and id 30 gives 29 / 6 = 4, the last entry.
    return FAMILIES[static_cast<std::size_t>((enemyId - 1) / FAMILY_SIZE)];
}

std::string ChainBattleHung::suffixOf(std::int32_t enemyId)
{
    const auto* colour = ChainBattleEnemyBean::colorOf(enemyId);
    // Colour ids count from 1 and must stay within 1 to 6, in the order of SUFFIXES.
    return colour ? SUFFIXES[static_cast<std::size_t>(colour->id() - 1)] : std::string();
}

// enemy is passed on without std::move because hungLook reads enemy->enemyId in the same argument
// list; it must not be null.
ChainBattleHung::ChainBattleHung(const Bundle& bundle, const ChainBattleSspjProjectsBean& projects,
                                 std::shared_ptr<ChainBattleEnemyBean> enemy, const FigureContext& context)
    : EnemyFigure(bundle, projects, enemy, context, hungLook(enemy->enemyId))
{
}

} // namespace vesk::chainbattle
