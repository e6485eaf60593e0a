/*
 * Checks the rules by which a battle turn is settled, as plain calls on records with no stage or
 * clock. The functions change the beans they are given, and the tests compare both the returned
 * step or damage and the fields left behind. Hit points, attack points and the strike counter are
 * kept apart: a skill lowers hit points, a hit lowers attack points, and a strike lowers the
 * party's hit points.
 */
#include "vesk/chainbattle/TurnResolution.hpp"

#include "vesk/chainbattle/bean/ChainBattleBean.hpp"

#include "support/ChainBattleData.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk::chainbattle {
namespace {

using Skill = TurnResolution::SkillStep;
using Enemy = TurnResolution::EnemyStep;
using Outcome = TurnResolution::Outcome;

// Hit points are set after construction, so an enemy can start damaged or dead under any maximum.
std::shared_ptr<ChainBattleEnemyBean> enemyOf(std::int32_t hp, std::int32_t maxHp,
                                              std::int32_t atkInterval = 1)
{
    auto enemy = std::make_shared<ChainBattleEnemyBean>(*testing::battleEnemy(1, maxHp, std::nullopt));
    enemy->hp = hp;
    enemy->atkInterval = atkInterval;
    return enemy;
}

struct SkillDamageCase {
    std::string name;
    std::int32_t hp;
    std::int32_t maxHp;
    std::int32_t damage;
};

// Spelled ::testing because plain testing inside this namespace is the project's own, which
// supplies the battle data.
class SkillDamage : public ::testing::TestWithParam<SkillDamageCase> {};

TEST_P(SkillDamage, CutsAStrongEnemyToAboutHalfAndKillsAWeakOne)
{
    const auto& row = GetParam();
    EXPECT_EQ(TurnResolution::skillDamage(row.hp, row.maxHp), row.damage);
}

// From 70 percent up, the enemy keeps half its maximum, rounded up: 70 of 100 loses 20 and keeps
// 50, and 100 of 101 loses 49 and keeps 51. At 69 of 100 it loses everything it has.
INSTANTIATE_TEST_SUITE_P(TurnResolution, SkillDamage,
                         ::testing::Values(SkillDamageCase{"exactlySeventyPercentTakesTwenty", 70, 100, 20},
                                           SkillDamageCase{"anOddMaximumTakesFortyNine", 100, 101, 49},
                                           SkillDamageCase{"belowSeventyPercentTakesAll", 69, 100, 69},
                                           SkillDamageCase{"fullHpTakesHalf", 100, 100, 50},
                                           SkillDamageCase{"aDeadEnemyTakesNothing", 0, 100, 0}),
                         [](const auto& info) { return info.param.name; });

struct SkillStepCase {
    std::string name;
    std::int32_t points;
    std::int32_t enemyHp;
    Skill step;
    std::int32_t pointsAfter;
};

// Covers the returned step and the new points together, since the step is reported by the same
// call that changes the points.
class SkillPointStep : public ::testing::TestWithParam<SkillStepCase> {};

TEST_P(SkillPointStep, RisesBelowThreeAndOffersOnlyAgainstALivingEnemy)
{
    const auto& row = GetParam();
    ChainBattleBean battle;
    battle.skillPoint = row.points;
    EXPECT_EQ(TurnResolution::stepSkillPoint(battle, *enemyOf(row.enemyHp, 100)), row.step);
    EXPECT_EQ(battle.skillPoint, row.pointsAfter);
}

// Below three points the enemy's state does not matter and the count rises by one. At three the
// count stays, and a living enemy decides between offering the skill and keeping it for later; hit
// points of 0 or less count as dead.
INSTANTIATE_TEST_SUITE_P(
    TurnResolution, SkillPointStep,
    ::testing::Values(SkillStepCase{"zeroRises", 0, 50, Skill::Rise, 1},
                      SkillStepCase{"twoRisesToThree", 2, 50, Skill::Rise, 3},
                      SkillStepCase{"belowThreeRisesAfterAKill", 1, 0, Skill::Rise, 2},
                      SkillStepCase{"threeAgainstTheLivingIsOffered", 3, 1, Skill::Offer, 3},
                      SkillStepCase{"threeAfterAKillIsKept", 3, 0, Skill::Keep, 3},
                      SkillStepCase{"threeAfterAnOverkillIsKept", 3, -20, Skill::Keep, 3}),
    [](const auto& info) { return info.param.name; });

TEST(TurnResolution, TheSkillEmptiesThePointsAndLeavesTheAttackPoints)
{
    ChainBattleBean battle;
    battle.skillPoint = 3;
    const auto enemy = enemyOf(70, 100);
    enemy->attackPoint = 30;
    // 70 of 100 is just strong enough to be cut to 50, so the call returns 20 and takes the same
    // amount off the hit points.
    EXPECT_EQ(TurnResolution::takeSkill(battle, *enemy), 20);
    EXPECT_EQ(battle.skillPoint, 0);
    EXPECT_EQ(enemy->hp, 50);
    EXPECT_EQ(enemy->attackPoint, 30);
}

// The strikes of an enemy over a number of survived turns, as "1" (strike) or "." per turn,
// and the counter after each.
std::string strikes(std::int32_t atkInterval, int turns)
{
    const auto enemy = enemyOf(100, 100, atkInterval);
    std::int32_t count = atkInterval;
    std::string log;
    for (int turn = 0; turn < turns; ++turn) {
        // The counter is passed by reference and counted down by the call. With an interval of 3
        // it goes 3, 2, 1 and the third turn strikes.
        const auto step = TurnResolution::stepEnemy(*enemy, count);
        if (step == Enemy::Strikes) {
            // The caller starts the next interval here; without this the counter would stay used
            // up and the enemy would strike in each later turn.
            count = enemy->atkInterval;
        }
        log += step == Enemy::Strikes ? '1' : '.';
    }
    return log;
}

TEST(TurnResolution, AnEnemyStrikesAtTheEndOfEveryIntervalItSurvives)
{
    EXPECT_EQ(strikes(1, 4), "1111");
    EXPECT_EQ(strikes(3, 9), "..1..1..1");
    EXPECT_EQ(strikes(0, 2), "11") << "an interval below 1 strikes every turn";
}

TEST(TurnResolution, TheKillingTurnNeitherCountsDownNorStrikes)
{
    const auto enemy = enemyOf(0, 100, 1);
    // A counter of 1 would strike this turn if the enemy lived, so the result shows that death is
    // checked before the countdown.
    std::int32_t count = 1;
    EXPECT_EQ(TurnResolution::stepEnemy(*enemy, count), Enemy::Dies);
    EXPECT_EQ(count, 1);
}

TEST(TurnResolution, HitsMoveTheTurnDamageOffTheAttackPointsAndStrikesStayWithinTheParty)
{
    const auto data = testing::battleData();
    ChainBattlePartyBean party(*data->party);
    for (const auto& member : *data->party->characterList) {
        party.addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
    }
    party.characterList[1]->currentTurnDamage = 40;
    party.characterList[4]->currentTurnDamage = 90;
    // Attackers are given by their index in the party, and members without damage this turn are
    // left out.
    EXPECT_EQ(TurnResolution::attackers(party), (std::vector<std::size_t>{1, 4}));

    const auto enemy = enemyOf(0, 500);
    enemy->attackPoint = 100;
    // A hit returns the member's turn damage and takes it off the attack points: 100 - 40 is 60,
    // then 60 - 90 is -30 with no floor at 0.
    EXPECT_EQ(TurnResolution::applyHit(*enemy, *party.characterList[1]), 40);
    EXPECT_EQ(TurnResolution::applyHit(*enemy, *party.characterList[4]), 90);
    EXPECT_EQ(enemy->attackPoint, -30) << "an overkill may take the record below 0";
    EXPECT_EQ(enemy->hp, 0) << "hits leave hp to the puzzle";
    // Each hit also clears the member's turn damage, so the same damage cannot be applied twice.
    EXPECT_TRUE(TurnResolution::attackers(party).empty());

    party.hp = 100;
    enemy->atk = 120;
    // 120 against 100 hit points stops at 0, unlike the attack points above.
    TurnResolution::applyStrike(party, *enemy);
    EXPECT_EQ(party.hp, 0);
}

TEST(TurnResolution, BurstLevelsGrowWithTheDamageOverTheAttack)
{
    // 99 is less than one attack and gives level 1; 250 is two and a half attacks and gives 3. An
    // attack of 0 or below allows no ratio, so the level stays 1.
    EXPECT_EQ(TurnResolution::burstLevel(99, 100), 1);
    EXPECT_EQ(TurnResolution::burstLevel(250, 100), 3);
    EXPECT_EQ(TurnResolution::burstLevel(500, 0), 1);
    EXPECT_EQ(TurnResolution::burstLevel(500, -5), 1);
}

TEST(TurnResolution, TheOutcomePutsTheEnemysDeathBeforeTheParty)
{
    const auto data = testing::battleData();
    ChainBattlePartyBean party(*data->party);
    const auto enemy = enemyOf(0, 100);
    // Both sides are at 0, which makes the order of the checks visible: the enemy's death wins.
    party.hp = 0;
    EXPECT_EQ(TurnResolution::outcome(*enemy, party), Outcome::EnemyDead);
    enemy->hp = 1;
    EXPECT_EQ(TurnResolution::outcome(*enemy, party), Outcome::PartyDead);
    party.hp = 1;
    EXPECT_EQ(TurnResolution::outcome(*enemy, party), Outcome::NextTurn);
}

TEST(TurnResolution, DropsStandByTypeAroundTheEnemy)
{
    using Point = TurnResolution::Point;
    const Point enemy{150, 500};
    // Drops lie 100 below the enemy and the type sets the sideways shift: -30 for type 2, -90 for
    // 1, +90 for 4, and none for 5 and 6, which share one place.
    EXPECT_EQ(TurnResolution::dropPosition(2, enemy), (Point{120, 600}));
    EXPECT_EQ(TurnResolution::dropPosition(5, enemy), (Point{150, 600}));
    EXPECT_EQ(TurnResolution::dropPosition(1, enemy), (Point{60, 600}));
    EXPECT_EQ(TurnResolution::dropPosition(4, enemy), (Point{240, 600}));
    EXPECT_EQ(TurnResolution::dropPosition(6, enemy), (Point{150, 600}));
    // A type without a place gives an empty result, which the caller has to test before using the
    // position.
    EXPECT_EQ(TurnResolution::dropPosition(7, enemy), std::nullopt);
}

} // namespace
} // namespace vesk::chainbattle
