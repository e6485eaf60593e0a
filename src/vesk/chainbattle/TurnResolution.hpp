#pragma once
// The rules of the side-view scene between two puzzle turns, without display or clock: the skill
// point step and the skill, the members' hits, the enemy's counter and strike, the outcome of a
// turn and where a dead enemy's drops stand. The scene plays these decisions on its clock.

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::chainbattle {

class ChainBattleBean;
class ChainBattleCharacterBean;
class ChainBattleEnemyBean;
class ChainBattlePartyBean;

class TurnResolution {
public:
    static constexpr std::int32_t SKILL_POINT_MAX = 3;

    enum class SkillStep { Rise, Keep, Offer };
    enum class EnemyStep { Dies, CountsDown, Strikes };
    enum class Outcome { EnemyDead, PartyDead, NextTurn };

    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    TurnResolution() = delete;

    // Below 3 points they rise; at 3 the skill is offered while the enemy lives, else kept.
    [[nodiscard]] static SkillStep skillStep(std::int32_t skillPoint, std::int32_t enemyHp);
    // Rises the points by one when below 3; answers the step taken.
    static SkillStep stepSkillPoint(ChainBattleBean& battle, const ChainBattleEnemyBean& enemy);
    // At 70 % or more of maxHp the whole part of hp - maxHp x 0.5, else hp; never above hp.
    [[nodiscard]] static std::int32_t skillDamage(std::int32_t hp, std::int32_t maxHp);
    // Takes the skill: points to 0 and the damage off the enemy's hp (attackPoint unchanged).
    static std::int32_t takeSkill(ChainBattleBean& battle, ChainBattleEnemyBean& enemy);

    // The party slots whose member dealt damage this turn, in slot order.
    [[nodiscard]] static std::vector<std::size_t> attackers(const ChainBattlePartyBean& party);
    // A member's burst level: the whole part of damage / atk + 1; 1 for an atk of 0 or below.
    [[nodiscard]] static std::int32_t burstLevel(std::int32_t damage, std::int32_t atk);
    // A member's hit: the damage leaves the enemy's attackPoint and the member's turn tally.
    static std::int32_t applyHit(ChainBattleEnemyBean& enemy, ChainBattleCharacterBean& member);

    // Counts the counter down unless the enemy is dead; a strike when it reaches 0 or below.
    static EnemyStep stepEnemy(const ChainBattleEnemyBean& enemy, std::int32_t& attackCount);
    // The enemy's strike through the party's hit points, kept within 0 .. maxHp.
    static void applyStrike(ChainBattlePartyBean& party, const ChainBattleEnemyBean& enemy);

    // The first that holds: the enemy dead, the party dead, the next turn.
    [[nodiscard]] static Outcome outcome(const ChainBattleEnemyBean& enemy,
                                         const ChainBattlePartyBean& party);

    // Gold and friend points at the enemy's x, boxes at x - 150 + 60 x type; y + 100. None for
    // another type.
    [[nodiscard]] static std::optional<Point> dropPosition(std::uint32_t type, Point enemy);
};

} // namespace vesk::chainbattle
