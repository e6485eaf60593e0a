/*
 * Decides the steps between two puzzle turns from the beans passed in and keeps no state of its
 * own. Some functions only answer a question, while others also write the result into the beans or
 * the caller's counter. The attackers have to be listed before their hits are applied, because
 * applyHit clears the tally that attackers reads.
 */
#include "vesk/chainbattle/TurnResolution.hpp"

#include "vesk/chainbattle/bean/ChainBattleBean.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::chainbattle {
namespace {

constexpr double SKILL_RATIO = 0.7;
constexpr double SKILL_CUT = 0.5;
constexpr double DROP_Y = 100;
constexpr double BOX_LEFT = 150;
constexpr double BOX_STEP = 60;

} // namespace

TurnResolution::SkillStep TurnResolution::skillStep(std::int32_t skillPoint, std::int32_t enemyHp)
{
    if (skillPoint < SKILL_POINT_MAX) {
        return SkillStep::Rise;
    }
    return enemyHp <= 0 ? SkillStep::Keep : SkillStep::Offer;
}

TurnResolution::SkillStep TurnResolution::stepSkillPoint(ChainBattleBean& battle,
                                                         const ChainBattleEnemyBean& enemy)
{
    const auto step = skillStep(battle.skillPoint, enemy.hp);
    if (step == SkillStep::Rise) {
        ++battle.skillPoint;
    }
    return step;
}

std::int32_t TurnResolution::skillDamage(std::int32_t hp, std::int32_t maxHp)
{
    if (hp <= 0) {
        return 0;
    }
    // A maximum of 0 or below counts as full health, which avoids a division by zero; the clamp
    // below then limits the damage to hp.
    const double ratio = maxHp > 0 ? static_cast<double>(hp) / maxHp : 1.0;
    if (ratio < SKILL_RATIO) {
        return hp;
    }
    // With maxHp 1000, hp 800 loses 300 and is left with 500, whereas hp 699 falls under the 0.7
    // ratio and loses everything.
    const auto cut = static_cast<std::int64_t>(std::floor(hp - maxHp * SKILL_CUT));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(cut, 0, hp));
}

std::int32_t TurnResolution::takeSkill(ChainBattleBean& battle, ChainBattleEnemyBean& enemy)
{
    battle.skillPoint = 0;
    const auto damage = skillDamage(enemy.hp, enemy.maxHp);
    enemy.hp -= damage;
    return damage;
}

std::vector<std::size_t> TurnResolution::attackers(const ChainBattlePartyBean& party)
{
    std::vector<std::size_t> slots;
    for (std::size_t slot = 0; slot < party.characterList.size(); ++slot) {
        const auto& member = party.characterList[slot];
        // Empty slots are skipped but still numbered, so each result indexes characterList
        // directly.
        if (member && member->currentTurnDamage != 0) {
            slots.push_back(slot);
        }
    }
    return slots;
}

std::int32_t TurnResolution::burstLevel(std::int32_t damage, std::int32_t atk)
{
    if (atk <= 0) {
        return 1;
    }
    // With atk 100, damage 99 gives level 1 and damage 250 gives level 3.
    return static_cast<std::int32_t>(std::floor(static_cast<double>(damage) / atk + 1));
}

std::int32_t TurnResolution::applyHit(ChainBattleEnemyBean& enemy, ChainBattleCharacterBean& member)
{
    const auto damage = member.currentTurnDamage;
    // The damage comes off attackPoint, not hp. Once the tally is zeroed, a second call for the
    // same member takes nothing.
    enemy.attackPoint -= damage;
    member.currentTurnDamage = 0;
    return damage;
}

TurnResolution::EnemyStep TurnResolution::stepEnemy(const ChainBattleEnemyBean& enemy,
                                                    std::int32_t& attackCount)
{
    if (enemy.hp <= 0) {
        return EnemyStep::Dies;
    }
    // The counter belongs to the caller and is not reset here: 2 drops to 1 and counts down, 1
    // drops to 0 and strikes. A dead enemy returns earlier and leaves it untouched.
    --attackCount;
    return attackCount > 0 ? EnemyStep::CountsDown : EnemyStep::Strikes;
}

void TurnResolution::applyStrike(ChainBattlePartyBean& party, const ChainBattleEnemyBean& enemy)
{
    party.addHp(-enemy.atk);
}

TurnResolution::Outcome TurnResolution::outcome(const ChainBattleEnemyBean& enemy,
                                                const ChainBattlePartyBean& party)
{
    // Tested first, so the enemy's death wins when both sides are at 0.
    if (enemy.hp <= 0) {
        return Outcome::EnemyDead;
    }
    return party.hp <= 0 ? Outcome::PartyDead : Outcome::NextTurn;
}

std::optional<TurnResolution::Point> TurnResolution::dropPosition(std::uint32_t type, Point enemy)
{
    const double y = enemy.y + DROP_Y;
    if (type == ChainBattleDropBean::GOLD || type == ChainBattleDropBean::FRIEND) {
        return Point{enemy.x, y};
    }
    if (type >= ChainBattleDropBean::CBOX && type <= ChainBattleDropBean::SRBOX) {
        // Types 1 to 4 land at x - 90, x - 30, x + 30 and x + 90, centred on the enemy.
        return Point{enemy.x - BOX_LEFT + BOX_STEP * type, y};
    }
    return std::nullopt;
}

} // namespace vesk::chainbattle
