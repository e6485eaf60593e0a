// The puzzle's touches on a placed board against a red enemy: chains, what ends them, one touch at
// a time, the damage of each clear with its sparks, damage points and pop-ups, and the formula.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ComboPoint.hpp"
#include "vesk/chainbattle/CutInCombo.hpp"
#include "vesk/chainbattle/DamageCalc.hpp"
#include "vesk/chainbattle/NormalCombo.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/particle/AttackGaugeParticleSystem.hpp"

#include "ChainBattleStage.hpp"

#include <limits>

namespace vesk::chainbattle {
namespace {

using engine::TouchPhase;

// Sets up one red attacker of 100 and an enemy with 5000 hit points. The tests change these
// figures before the turn starts, then drag over spheres whose places are known.
class ChainBattleChainTest : public testing::ChainBattleStage {
protected:
    ChainBattleChainTest()
    {
        member(0).atk = 100;
        enemy()->maxHp = enemy()->hp = 5000;
    }
    // A turn on a board of five red spheres in a row at y 200, three blue at y 400 and five more
    // red at y 600.
    void startOnPlacedBoard()
    {
        startTurn();
        puzzle->placeSpheres(join(join(reds, row(ColorSphereType::Blue, 3, 80, 400)), moreReds));
        // Drops the sounds recorded while the turn started, so that a test sees only those of its
        // own touches.
        takeEffects();
    }
    [[nodiscard]] std::size_t redsOnBoard() const
    {
        std::size_t count = 0;
        for (const auto& sphere : puzzle->sphereList()) {
            // The cast gives null for a special sphere, which then counts as 0.
            const auto normal = std::dynamic_pointer_cast<NormalSphere>(sphere);
            count += normal && &normal->type() == &ColorSphereType::Red ? 1 : 0;
        }
        return count;
    }
    // The first n centres of a row, for chains shorter than the row. Asking for more than were
    // placed would append points at the default position.
    static std::vector<engine::Point> first(const std::vector<Placement>& placed, std::size_t n)
    {
        auto points = pointsOf(placed);
        points.resize(n);
        return points;
    }

    std::vector<Placement> reds = row(ColorSphereType::Red, 5, 80, 200);
    std::vector<Placement> moreReds = row(ColorSphereType::Red, 5, 80, 600);
};

TEST_F(ChainBattleChainTest, TwoRedChainsOfFiveDealTheirDamageAndRecordTheirBest)
{
    startOnPlacedBoard();
    drag(pointsOf(reds));
    EXPECT_FALSE(puzzle->isChaining());
    // The first sphere gives se_011 and each of the four others se_012. The clear gives se_013,
    // and se_025 follows once for each member who deals damage.
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"se_011", "se_012", "se_012", "se_012", "se_012",
                                                       "se_013", "se_025"}));
    // Attack times chain times combo times resist, halved: 100 * 5 * 1 * 1.5 / 2 = 375.
    EXPECT_EQ(member(0).currentTurnDamage, 375);
    EXPECT_EQ(enemy()->hp, 5000 - 375);
    EXPECT_EQ(enemy()->attackPoint, 375);
    // One spark for each cleared sphere.
    EXPECT_EQ(effectsOf<AttackGaugeParticleSystem>(), 5);
    EXPECT_EQ(redsOnBoard(), 5U);
    EXPECT_EQ(battle->battleScore->chainMap["1"], 5);
    EXPECT_EQ(battle->battleScore->comboMap["1"], 1);
    EXPECT_EQ(effectsOf<NormalCombo>(), 1);

    // The enemy's bean loses its hit points at once, but the screen follows later: the pop-up is
    // still missing after 28 frames and there after 32, and by frame 42 the gauge shows the new
    // values.
    frames(28);
    EXPECT_EQ(effectsOf<ComboPoint>(), 0);
    EXPECT_EQ(puzzle->attackGauge()->attackPoint(), 0);
    frames(4);
    EXPECT_EQ(effectsOf<ComboPoint>(), 1);
    frames(10);
    EXPECT_EQ(puzzle->attackGauge()->hp(), 5000 - 375);
    EXPECT_EQ(puzzle->attackGauge()->attackPoint(), 375);
    // The sparks reach the gauge and burst there.
    EXPECT_EQ(effectsOf<AttackGaugeParticleSystem2>(), 5);

    drag(pointsOf(moreReds));
    // The second clear is combo 2 and deals twice as much, 750, which brings the total to 1125.
    EXPECT_EQ(member(0).currentTurnDamage, 375 + 750);
    EXPECT_EQ(enemy()->hp, 5000 - 1125);
    EXPECT_EQ(enemy()->attackPoint, 1125);
    // The chain entry keeps the best length and stays at 5, while the combo entry has gone up to
    // 2.
    EXPECT_EQ(battle->battleScore->chainMap["1"], 5);
    EXPECT_EQ(battle->battleScore->comboMap["1"], 2);
    EXPECT_EQ(redsOnBoard(), 0U);
}

// The ways a chain can end while the finger is still down on the third red sphere.
enum class End { BlueSphere, Lift, LeavingTheBoard, OverlongTrail };

class ChainBattleChainEndTest : public ChainBattleChainTest, public ::testing::WithParamInterface<End> {
protected:
    // With three reds chained and the finger still down.
    void end(End how)
    {
        switch (how) {
        case End::BlueSphere:
            // The first blue sphere stands here; touching another colour closes the chain.
            touch(TouchPhase::Moved, {80, 400});
            break;
        case End::Lift:
            // The third red sphere is at x 280, so the finger lifts where it already was.
            touch(TouchPhase::Ended, {280, 200});
            break;
        case End::LeavingTheBoard:
            // Just past the board's right edge at 640.
            touch(TouchPhase::Moved, {645, 250});
            break;
        case End::OverlongTrail:
            // Zigzags over empty board, 80 units a move on a brush of 8: far past 100 lengths,
            // noticed at the first move after the redraw.
            for (int i = 0; i < 14; ++i) {
                // Each move goes 80 sideways and 10 down, about 80.6 units. The 13 moves between
                // these points make some 1050, while 100 lengths of 8 are 800.
                touch(TouchPhase::Moved,
                      {i % 2 == 0 ? 380.0f : 300.0f, 700.0f + 10.0f * static_cast<float>(i)});
            }
            ASSERT_TRUE(puzzle->isChaining());
            frames(1);
            touch(TouchPhase::Moved, {340, 880});
            break;
        }
    }
};

TEST_P(ChainBattleChainEndTest, TheChainEndsAndClearsItsThree)
{
    startOnPlacedBoard();
    // The false leaves the finger down, so the chain is still open when the case's own ending
    // comes.
    drag(first(reds, 3), false);
    ASSERT_TRUE(puzzle->isChaining());
    ASSERT_EQ(puzzle->chainSphereList().size(), 3U);
    end(GetParam());
    EXPECT_FALSE(puzzle->isChaining());
    EXPECT_TRUE(puzzle->chainSphereList().empty());
    // Ten red spheres were placed and three cleared.
    EXPECT_EQ(redsOnBoard(), 7U);
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Red), 1);
    EXPECT_TRUE(puzzle->touchCanvas()->points().empty());
}

std::string endName(const ::testing::TestParamInfo<End>& info)
{
    // Indexed by the enum's value, so the names must stay in the order of End. A new value without
    // a name makes at throw.
    static const std::array<const char*, 4> names{"aBlueSphere", "aLift", "leavingTheBoard",
                                                  "anOverlongTrail"};
    return names.at(static_cast<std::size_t>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Ends, ChainBattleChainEndTest,
                         ::testing::Values(End::BlueSphere, End::Lift, End::LeavingTheBoard,
                                           End::OverlongTrail),
                         endName);

TEST_F(ChainBattleChainTest, AChainOfTwoReturnsToIdleWithNothingCounted)
{
    startOnPlacedBoard();
    drag(first(reds, 2));
    EXPECT_FALSE(puzzle->isChaining());
    EXPECT_EQ(redsOnBoard(), 10U);
    // A clear needs three spheres. The two that were chained must be enabled again, or they could
    // not be used in a later chain.
    for (const auto& sphere : puzzle->sphereList()) {
        EXPECT_TRUE(sphere->enabled());
    }
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"se_011", "se_012"}));
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Red), 0);
    EXPECT_EQ(member(0).currentTurnDamage, 0);
    EXPECT_EQ(battle->battleScore->chainMap["1"], 0);
}

TEST_F(ChainBattleChainTest, ADragBegunBetweenSpheresNeverChains)
{
    startOnPlacedBoard();
    auto points = pointsOf(reds);
    // This point lies on empty board between the rows. A chain opens only when the touch begins on
    // a sphere, so passing over five reds afterwards does nothing, though the touch itself is
    // registered.
    points.insert(points.begin(), {130, 300});
    drag(points);
    EXPECT_FALSE(puzzle->isChaining());
    EXPECT_TRUE(puzzle->isTouchStart());
    EXPECT_EQ(redsOnBoard(), 10U);
    EXPECT_TRUE(takeEffects().empty());
}

TEST_F(ChainBattleChainTest, ASecondFingerDuringAChainChangesNothing)
{
    startOnPlacedBoard();
    drag(first(reds, 3), false);
    // Finger 2 passes over the two remaining reds and a blue and then lifts. If it were heeded, it
    // would lengthen the chain and then close it.
    touch(TouchPhase::Began, reds[3].at, 2);
    touch(TouchPhase::Moved, reds[4].at, 2);
    touch(TouchPhase::Moved, {80, 400}, 2);
    touch(TouchPhase::Ended, {80, 400}, 2);
    EXPECT_TRUE(puzzle->isChaining());
    EXPECT_EQ(puzzle->chainSphereList().size(), 3U);
    // The first finger goes on as before and adds a fourth sphere, which leaves 10 - 4 = 6.
    touch(TouchPhase::Moved, reds[3].at);
    touch(TouchPhase::Ended, reds[3].at);
    EXPECT_EQ(redsOnBoard(), 6U);
}

TEST_F(ChainBattleChainTest, TwoMembersOfTheColourDealTwoDamages)
{
    // Gives the second member the red colour too, so one clear is dealt by both.
    member(1).charId = 1;
    member(1).atk = 60;
    startOnPlacedBoard();
    drag(first(reds, 4));
    // Each member's damage is worked out alone: 100 * 4 * 1.5 / 2 = 300 and 60 * 4 * 1.5 / 2 =
    // 180. The enemy takes the sum, 480, and each member sends four sparks.
    EXPECT_EQ(member(0).currentTurnDamage, 300);
    EXPECT_EQ(member(1).currentTurnDamage, 180);
    EXPECT_EQ(enemy()->attackPoint, 480);
    EXPECT_EQ(effectsOf<AttackGaugeParticleSystem>(), 8);
    const auto effects = takeEffects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "se_025"), 2);
    frames(32);
    EXPECT_EQ(effectsOf<ComboPoint>(), 2);
}

TEST_F(ChainBattleChainTest, AColourNobodyHasClearsAndCountsWithoutDamageOrPopUp)
{
    // Id 2 is the blue one. Giving its holders another id leaves the party without a blue member.
    for (auto& member : battle->partyBean->characterList) {
        if (member->charId == 2) {
            member->charId = 9;
        }
    }
    startOnPlacedBoard();
    drag(pointsOf(row(ColorSphereType::Blue, 3, 80, 400)));
    // The clear and its counts do not depend on a member: 13 spheres less 3 are left, and the
    // chain is recorded.
    EXPECT_EQ(puzzle->sphereList().size(), 10U);
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Blue), 1);
    EXPECT_EQ(battle->battleScore->chainMap["2"], 3);
    EXPECT_EQ(enemy()->attackPoint, 0);
    EXPECT_EQ(effectsOf<AttackGaugeParticleSystem>(), 0);
    EXPECT_EQ(effectsOf<NormalCombo>(), 0);
}

TEST_F(ChainBattleChainTest, AKillEmptiesTheTimerAndTheTurnEndsOnTheNextStep)
{
    member(0).atk = 200;
    enemy()->hp = 300;
    startOnPlacedBoard();
    drag(pointsOf(reds));
    EXPECT_EQ(enemy()->hp, 0);
    // The blow is worth 200 * 5 * 1.5 / 2 = 750, which the member is credited with in full. The
    // enemy had only 300 left, so its damage points stop there and its hit points at 0.
    EXPECT_EQ(enemy()->attackPoint, 300);
    EXPECT_EQ(member(0).currentTurnDamage, 750);
    // The turn does not end inside the touch; the next step finds the timer empty and hands over
    // to the scene.
    EXPECT_EQ(scene->plays, 0);
    frames(1);
    EXPECT_EQ(scene->plays, 1);
    EXPECT_FALSE(puzzle->isPlay());
    // A clear after the kill takes nothing more off the enemy.
    frames(40);
    EXPECT_EQ(puzzle->attackGauge()->attackPoint(), 300);
    EXPECT_EQ(puzzle->attackGauge()->hp(), 0);
}

TEST_F(ChainBattleChainTest, CutInsAtThreeSixAndTenPauseTheBoardOtherCombosShowTheNumber)
{
    // Combo n deals 225 * n here, so the total after seven clears is 6300. The usual 5000 hit
    // points would end the turn before combo 11.
    enemy()->maxHp = enemy()->hp = 1000000;
    startTurn();
    for (std::int32_t combo = 1; combo <= 11; ++combo) {
        puzzle->placeSpheres(row(ColorSphereType::Red, 3, 80, 200));
        drag(pointsOf(row(ColorSphereType::Red, 3, 80, 200)));
        const bool cutIn = combo == 3 || combo == 6 || combo == 10;
        EXPECT_EQ(effectsOf<CutInCombo>(), cutIn ? 1 : 0) << combo;
        EXPECT_EQ(effectsOf<NormalCombo>(), cutIn ? 0 : 1) << combo;
        EXPECT_EQ(puzzle->isPlay(), !cutIn) << combo;
        // Ten frames let the cut-in or number finish and the board run again, which the next
        // round's drag relies on.
        frames(10);
        EXPECT_TRUE(puzzle->isPlay()) << combo;
        EXPECT_EQ(effectsOf<CutInCombo>() + effectsOf<NormalCombo>(), 0) << combo;
    }
    EXPECT_EQ(battle->battleScore->comboMap["1"], 11);
}

TEST_F(ChainBattleChainTest, TheAssistsColourShowsTheNumberEvenWhenALaterMemberIsNotTheAssist)
{
    // The assist's green comes first in party order, a green member who is not the assist after it.
    member(4).charId = 6;
    member(4).isAssist = true;
    member(5).isAssist = false;
    startTurn();
    for (std::int32_t combo = 1; combo <= 3; ++combo) {
        // The wait comes before each placement, so the third combo's pop-up is still up when it is
        // counted after the loop, while the earlier ones are gone.
        frames(10);
        puzzle->placeSpheres(row(ColorSphereType::Green, 3, 80, 200));
        drag(pointsOf(row(ColorSphereType::Green, 3, 80, 200)));
    }
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Green), 3);
    // The third combo would bring a cut-in for an ordinary member; the assist's colour gets the
    // number instead, and the board is not paused.
    EXPECT_EQ(effectsOf<CutInCombo>(), 0);
    EXPECT_EQ(effectsOf<NormalCombo>(), 1);
    EXPECT_TRUE(puzzle->isPlay());
}

// One set of arguments for the formula and the whole number it must give.
struct DamageCase {
    const char* name;
    std::int32_t atk, chain, combo;
    double resist;
    std::int32_t feverChain;
    // Added to a factor of one: 0 changes nothing and 1 doubles the damage.
    double itemAtk;
    std::int32_t damage;
};

class DamageCalcTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageCalcTest, GivesTheFormulasWholePart)
{
    const auto& c = GetParam();
    EXPECT_EQ(DamageCalc::getDamage(c.atk, c.chain, c.combo, c.resist, c.feverChain, c.itemAtk), c.damage);
}

constexpr auto INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr auto INT_MIN32 = std::numeric_limits<std::int32_t>::min();

// Without fever or item the result is atk * chain * combo * resist / 2, so 100, 5, 2 and 1.5 give
// 750. The fraction is dropped last: 7 * 3 / 2 is 10.5 and gives 10, but doubled by the item it
// gives 21 and not 20. A fever chain of 12 lifts 200 to 206. Results beyond 32 bits stop at the
// nearest limit, and a resist that is not a number gives 0.
INSTANTIATE_TEST_SUITE_P(
    Figures, DamageCalcTest,
    ::testing::Values(DamageCase{"ownColour", 100, 5, 2, 1.5, 0, 0, 750},
                      DamageCase{"otherColour", 100, 5, 2, 1, 0, 0, 500},
                      DamageCase{"feverClear", 100, 4, 1, 1, 12, 0, 206},
                      DamageCase{"fractionDropped", 7, 3, 1, 1, 0, 0, 10},
                      DamageCase{"itemDoubles", 7, 3, 1, 1, 0, 1, 21},
                      DamageCase{"saturatesHigh", INT_MAX32, 30, 99, 1.5, 0, 0, INT_MAX32},
                      DamageCase{"saturatesLow", INT_MIN32, 30, 99, 1.5, 0, 0, INT_MIN32},
                      DamageCase{"notANumberIsZero", 100, 5, 2, std::numeric_limits<double>::quiet_NaN(), 0,
                                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk::chainbattle
