// The puzzle's turn cycle against the fake scene: the fades, the first touch, the end of a turn,
// fever, the special spheres, the last count and the blink, drops and defeats, several enemies,
// the outcome callbacks, and a disposal with calls pending.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"
#include "vesk/chainbattle/CutInCombo.hpp"
#include "vesk/chainbattle/HealNumber.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/TouchStart.hpp"
#include "vesk/chainbattle/enum/ChainBattleTimerType.hpp"

#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/Image.hpp"
#include "engine/timeline/MovieClip.hpp"

#include "ChainBattleStage.hpp"

#include <limits>

namespace vesk::chainbattle {
namespace {

using engine::TouchPhase;

// The frames of the test bundle's sphere sequences.
bool inChainLook(const SphereBase& sphere)
{
    // Both ends count, and the range does not overlap the one in inLoop, so a sphere is never in
    // both looks. The numbers belong to the test bundle and must change with its sequences.
    const int frame = sphere.clip()->currentFrame();
    return frame >= 6 && frame <= 9;
}
bool inLoop(const SphereBase& sphere)
{
    const int frame = sphere.clip()->currentFrame();
    return frame >= 4 && frame <= 5;
}

class ChainBattleTurnTest : public testing::ChainBattleStage {
protected:
    // Far more hit points than the chains here take off (a single green sphere in fever does 150),
    // so the enemy outlasts the turns.
    ChainBattleTurnTest() { enemy()->maxHp = enemy()->hp = 100000; }

    // Taps a placed special sphere of a kind at the board's middle.
    std::shared_ptr<SpecialSphere> tap(const SpecialSphereType& kind, engine::Point at = {320, 600})
    {
        puzzle->placeSpheres({{nullptr, &kind, at}});
        // The new sphere is taken from the end of the list, so this must come before anything else
        // is placed. The touch begins and ends without a frame between, and the returned pointer
        // keeps the sphere readable after the puzzle has dropped it.
        auto sphere = std::static_pointer_cast<SpecialSphere>(puzzle->sphereList().back());
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
        return sphere;
    }
    [[nodiscard]] std::vector<std::shared_ptr<NormalSphere>> normals() const
    {
        std::vector<std::shared_ptr<NormalSphere>> result;
        for (const auto& sphere : puzzle->sphereList()) {
            // Special spheres fail the cast and are left out. The order of the sphere list is
            // kept, which the fever test relies on to find a newly spawned sphere by index.
            if (auto normal = std::dynamic_pointer_cast<NormalSphere>(sphere)) {
                result.push_back(std::move(normal));
            }
        }
        return result;
    }
    // Runs frames until the board stops, at most `limit`.
    int untilStopped(int limit = 1000)
    {
        int frame = 0;
        while (puzzle->isPlay() && frame < limit) {
            frames(1);
            ++frame;
        }
        // A result equal to the limit does not tell whether the board stopped, so callers compare
        // it with an exact frame count or check the state afterwards.
        return frame;
    }
};

// Two seconds are 60 frames, and the test runs 30 and then 31, one more than the fade needs.
// Halfway the sphere layer must lie strictly between its start at -908 and its rest at 100.
// Another 60 frames without a touch leave the timer at 10 while the board holds its 30 spheres;
// only after the touch do 30 frames take it down to 9.
TEST_F(ChainBattleTurnTest, TheFadeInTakesTwoSecondsAndTheTimerWaitsForTheFirstTouch)
{
    makePuzzle();
    puzzle->start();
    EXPECT_EQ(scene->starts, 1);
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_START);
    EXPECT_EQ(scene->stops, 1);
    EXPECT_EQ(puzzle->sphereLayer()->y(), -908);
    EXPECT_EQ(puzzle->treasureBox()->alpha(), 1);
    frames(30);
    EXPECT_FALSE(puzzle->isPlay());
    EXPECT_GT(puzzle->sphereLayer()->y(), -908);
    EXPECT_LT(puzzle->sphereLayer()->y(), 100);
    frames(31);
    ASSERT_TRUE(puzzle->isPlay());
    EXPECT_EQ(puzzle->sphereLayer()->y(), 100);
    EXPECT_EQ(puzzle->bgLayer()->alpha(), 1);
    EXPECT_EQ(puzzle->timer()->alpha(), 1);
    EXPECT_EQ(puzzle->treasureBox()->alpha(), 0);
    EXPECT_FALSE(scene->visible());
    EXPECT_TRUE(puzzle->bgLayer()->touchable());
    EXPECT_EQ(effectsOf<TouchStart>(), 1);
    frames(60);
    EXPECT_EQ(puzzle->sphereList().size(), 30U);
    EXPECT_DOUBLE_EQ(puzzle->timer()->time(), 10);
    firstTouch();
    EXPECT_TRUE(puzzle->isTouchStart());
    frames(30);
    // Thirty subtractions of 1/30 add up small rounding errors, so the time is compared with a
    // tolerance.
    EXPECT_NEAR(puzzle->timer()->time(), 9, 1e-9);
    EXPECT_EQ(effectsOf<TouchStart>(), 0);
}

TEST_F(ChainBattleTurnTest, TheTimeOverShowsTheSceneAndFadesTheBoardOut)
{
    battle->partyBean->hp = 400;
    startTurn();
    // The header is set apart from the party's 400 on purpose: reading 400 after the fade-out
    // proves that the puzzle brought it up to date.
    puzzle->header()->setHp(1000);
    firstTouch();
    // Ten seconds at 30 frames each, counted from the first touch.
    EXPECT_EQ(untilStopped(), 300);
    EXPECT_EQ(scene->plays, 1);
    EXPECT_TRUE(scene->visible());
    EXPECT_TRUE(puzzle->bgLayer()->touchable());
    // A copy of the list, so the later comparison shows that the fade-out kept the very same
    // spheres and neither removed nor replaced one.
    const auto spheres = puzzle->sphereList();
    frames(61);
    EXPECT_EQ(puzzle->sphereLayer()->y(), 1136);
    EXPECT_EQ(puzzle->sphereLayer()->alpha(), 0);
    EXPECT_EQ(puzzle->treasureBox()->alpha(), 1);
    EXPECT_EQ(puzzle->timer()->alpha(), 0);
    EXPECT_FALSE(puzzle->bgLayer()->touchable());
    EXPECT_EQ(puzzle->header()->hp(), 400);
    EXPECT_EQ(puzzle->sphereList(), spheres);
    // Touches while the board is stopped only clear the trail.
    touch(TouchPhase::Began, {320, 600});
    EXPECT_TRUE(puzzle->touchCanvas()->points().empty());
}

TEST_F(ChainBattleTurnTest, ATimeOverDuringAChainScoresItAndItsCutInPlaysOverTheAttackPhase)
{
    startTurn();
    for (int chain = 0; chain < 2; ++chain) {
        puzzle->placeSpheres(row(ColorSphereType::Red, 3, 80, 200));
        drag(pointsOf(row(ColorSphereType::Red, 3, 80, 200)));
        frames(10);
    }
    ASSERT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Red), 2);
    const auto open = row(ColorSphereType::Red, 4, 80, 500);
    puzzle->placeSpheres(open);
    // The finger stays down, so nothing but the end of the time can close this chain. It then
    // counts as the third red combo, with a length of 4, and the third combo brings the cut-in.
    drag(pointsOf(open), false);
    ASSERT_TRUE(puzzle->isChaining());
    untilStopped();
    EXPECT_FALSE(puzzle->isChaining());
    EXPECT_EQ(scene->plays, 1);
    EXPECT_EQ(battle->battleScore->comboMap["1"], 3);
    EXPECT_EQ(battle->battleScore->chainMap["1"], 4);
    // The count is reset at the turn's end, after the chain took combo 3.
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Red), 0);
    EXPECT_EQ(effectsOf<CutInCombo>(), 1);
    frames(10);
    EXPECT_EQ(effectsOf<CutInCombo>(), 0);
    EXPECT_FALSE(puzzle->isPlay());
}

TEST_F(ChainBattleTurnTest, AFeverSphereStopsTheBoardForTheEntryAndFeverClearsAColourAtATouch)
{
    startTurn();
    firstTouch();
    puzzle->placeSpheres(
        join(join(row(ColorSphereType::Green, 1, 80, 300), row(ColorSphereType::Blue, 3, 80, 500)),
             join(row(ColorSphereType::Pink, 5, 80, 700), row(ColorSphereType::Pink, 2, 80, 800))));
    frames(5);
    takeEffects();
    // The fever sphere sits clear of the placed ones. Its tap switches the timer to fever at once,
    // but the board stands still and isFever stays false until the entry has played, four frames
    // later. The timer is not stepped in between, so the full three seconds remain.
    tap(SpecialSphereType::Fever, {520, 300});
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"se_014", "se_026"}));
    EXPECT_FALSE(puzzle->isPlay());
    EXPECT_FALSE(puzzle->isFever());
    EXPECT_EQ(puzzle->timer()->timerType(), ChainBattleTimerType::Fever);
    ASSERT_EQ(puzzle->feverFrontLayer()->numChildren(), 1U);
    frames(4);
    ASSERT_TRUE(puzzle->isFever());
    ASSERT_TRUE(puzzle->isPlay());
    // The three seconds of fever are counted only from here.
    EXPECT_DOUBLE_EQ(puzzle->timer()->feverTime(), 3);
    for (const auto& sphere : normals()) {
        EXPECT_TRUE(inChainLook(*sphere));
        EXPECT_TRUE(sphere->enabled());
    }

    touch(TouchPhase::Began, {80, 300});
    touch(TouchPhase::Ended, {80, 300});
    // In fever a touch is not the start of a chain: it clears the whole colour at once, even a
    // single sphere, and counts as one combo.
    EXPECT_FALSE(puzzle->isChaining());
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Green), 1);
    EXPECT_EQ(puzzle->feverChainCounter().getCount(ColorSphereType::Green), 1);
    // Green is member 6's colour (atk 300): (1 × 1 × 1 × 300 + 1) × 0.5.
    EXPECT_EQ(member(5).currentTurnDamage, 150);
    touch(TouchPhase::Began, {180, 700});
    touch(TouchPhase::Ended, {180, 700});
    std::size_t pinks = 0;
    for (const auto& sphere : normals()) {
        // Colours are compared by address, since each one is a single shared object. The touch hit
        // one sphere of the row of five, yet the two in the row below must go as well, which makes
        // the fever count 7 but the combo count 1.
        pinks += &sphere->type() == &ColorSphereType::Pink ? 1 : 0;
    }
    EXPECT_EQ(pinks, 0U);
    EXPECT_EQ(puzzle->feverChainCounter().getCount(ColorSphereType::Pink), 7);
    EXPECT_EQ(puzzle->comboCounter().getCount(ColorSphereType::Pink), 1);
    // Clearing by fever does not enter the record of chain lengths, however many spheres go.
    EXPECT_EQ(battle->battleScore->chainMap["4"], 0);
    const auto effects = takeEffects();
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "se_013"), 0);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "se_011"), 2);

    // A sphere spawned now enters in the fever look.
    const std::size_t placed = normals().size();
    puzzle->placeSpheres({}, true);
    frames(6);
    ASSERT_GT(normals().size(), placed);
    // New spheres are appended, so the first one spawned stands at the index that was the size
    // before.
    EXPECT_TRUE(inChainLook(*normals()[placed]));
    // Six of fever's 90 frames have already passed, so 90 more outlast it. The base time,
    // untouched by the fever, still has most of its ten seconds.
    const int feverFrames = untilStopped(90);
    EXPECT_FALSE(puzzle->isFever());
    EXPECT_LE(feverFrames, 90);
    frames(3);
    for (const auto& sphere : normals()) {
        EXPECT_TRUE(inLoop(*sphere) || !sphere->enabled());
    }
    EXPECT_EQ(puzzle->feverChainCounter().getCount(ColorSphereType::Pink), 0);
}

TEST_F(ChainBattleTurnTest, AChangeSphereGivesEveryEnabledNormalSphereOneDrawnColour)
{
    startTurn();
    firstTouch();
    puzzle->placeSpheres(
        join(row(ColorSphereType::Blue, 3, 80, 300), row(ColorSphereType::Pink, 3, 80, 500)));
    takeEffects();
    // Scripted numbers are used up in order, so the script is filled right before the tap; an
    // earlier draw would take the 0.05. One number is enough for all six spheres, because the
    // colour is drawn once and not per sphere.
    random.script({0.05});
    tap(SpecialSphereType::Change, {520, 700});
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"se_014", "se_028"}));
    for (const auto& sphere : normals()) {
        EXPECT_EQ(&sphere->type(), &ColorSphereType::Red);
        EXPECT_TRUE(sphere->enabled());
    }
}

TEST_F(ChainBattleTurnTest, AHealSphereShowsItsNumberAndKeepsTheMaximum)
{
    startTurn();
    firstTouch();
    takeEffects();
    tap(SpecialSphereType::Heal);
    EXPECT_EQ(effectsOf<HealNumber>(), 1);
    // With the party at full health the number still pops up, but nothing is added and the header
    // reports a heal of 0. The second sound comes a few frames after the tap.
    EXPECT_EQ(battle->partyBean->hp, battle->partyBean->maxHp);
    EXPECT_EQ(puzzle->header()->heal(), 0);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"se_014"});
    frames(4);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"se_015"});

    battle->partyBean->hp = 500;
    // The hit points were changed directly in the party's data, so the header is given the same
    // 500 by hand. The heal then adds 200 to both.
    puzzle->header()->setMaxHP(1000, 500);
    tap(SpecialSphereType::Heal, {320, 400});
    EXPECT_EQ(battle->partyBean->hp, 700);
    EXPECT_EQ(puzzle->header()->heal(), 200);
}

TEST_F(ChainBattleTurnTest, ATimeSphereAddsBonusTime)
{
    startTurn();
    firstTouch();
    takeEffects();
    tap(SpecialSphereType::Time);
    EXPECT_EQ(takeEffects(), (std::vector<std::string>{"se_014", "se_027"}));
    EXPECT_EQ(puzzle->timer()->timerType(), ChainBattleTimerType::Point);
    EXPECT_DOUBLE_EQ(puzzle->timer()->pointTime(), 3);
    // The bonus lengthens the turn by its full amount: 10 + 3 seconds at 30 frames each make 390.
    EXPECT_EQ(untilStopped(), 390);
}

TEST_F(ChainBattleTurnTest, ATappedSpherePlaysTapOnceAndLeavesWithItsBody)
{
    startTurn();
    firstTouch();
    const auto sphere = tap(SpecialSphereType::Time);
    EXPECT_TRUE(puzzle->specialSphereList().empty());
    // The sphere leaves the lists and the physics at the tap, but stays on the stage until its
    // clip has played out. Only the pointer from tap still reaches it here.
    EXPECT_EQ(std::find(puzzle->sphereList().begin(), puzzle->sphereList().end(), sphere),
              puzzle->sphereList().end());
    EXPECT_FALSE(puzzle->physicalSpace()->contains(sphere->physicalBody()));
    EXPECT_FALSE(sphere->enabled());
    frames(1);
    EXPECT_GE(sphere->clip()->currentFrame(), 6);
    // A second touch on the leaving sphere does nothing.
    touch(TouchPhase::Began, {320, 600});
    touch(TouchPhase::Ended, {320, 600});
    // One frame has drained 1/30 from the bonus. A second tap that counted would have added to the
    // time and broken this sum.
    EXPECT_DOUBLE_EQ(puzzle->timer()->pointTime() + 1.0 / 30, 3);
    frames(5);
    EXPECT_EQ(sphere->parentRaw(), nullptr);
}

TEST_F(ChainBattleTurnTest, TheLastSecondsCountDownAndBlinkTheBackground)
{
    startTurn();
    firstTouch();
    // The number turns to the last count on the step after the base time fell below five.
    frames(152);
    // After 150 frames 5 seconds are left, the next frame falls below five, and the one after
    // that, at about 4.93, shows the 5.
    EXPECT_EQ(vesk::testing::frameOf(*puzzle->lastCount()), "number5");
    ASSERT_TRUE(puzzle->background()->filter());
    // A reference into the filter, not a share in it. It may be read only while the background
    // keeps the filter, so not after the turn's end, when the filter is gone.
    const auto& filter = static_cast<const engine::ColorMatrixFilter&>(*puzzle->background()->filter());
    frames(8);
    EXPECT_GT(filter.matrix()[4], 32);
    EXPECT_LE(filter.matrix()[4], 128);
    EXPECT_EQ(filter.matrix()[0], 1);
    frames(30);
    // 190 frames in all leave 3.67 seconds, which round up to 4.
    EXPECT_EQ(vesk::testing::frameOf(*puzzle->lastCount()), "number4");
    untilStopped();
    EXPECT_EQ(puzzle->background()->filter(), nullptr);
    puzzle->setLastCount(ChainBattleTimer::NO_COUNT);
    EXPECT_EQ(vesk::testing::frameOf(*puzzle->lastCount()), "none");
}

TEST_F(ChainBattleTurnTest, ADeadEnemysDropsAddToTheQuestScoreAndItsDefeatIsCounted)
{
    score.goldsCount = 7;
    // One below the largest value, so that the drops would overflow it. The count must stop at the
    // maximum and not wrap to a negative number.
    score.treasureBoxRCount = std::numeric_limits<std::int32_t>::max() - 1;
    enemy()->dropList.emplace();
    for (const auto& [type, value] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {6, 10}, {6, 10}, {6, 10}, {5, 50}, {2, 5}, {9, 100}}) {
        data::CmddChainBattleDrop drop;
        drop.type = type;
        drop.value = value;
        enemy()->dropList->push_back(std::make_shared<ChainBattleDropBean>(drop));
    }
    startTurn();
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_TREASURE_UPDATE);
    // Only the drop worth 50 is gold: 7 + 50 = 57. The drop of type 9, worth 100, adds nothing to
    // it.
    EXPECT_EQ(score.goldsCount, 57);
    EXPECT_EQ(score.treasureBoxRCount, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(score.treasureBoxCommonCount, 0);
    EXPECT_EQ(battle->battleScore->enemyMap, (model::ChainBattleScore::Map{{"1", 1}}));
    frames(31);
    // The box on screen shows the new total only after about a second of frames, while the score
    // has it at once.
    EXPECT_EQ(puzzle->treasureBox()->gold(), 57);
    // An enemy without a drop list only counts.
    battle->enemyList.push_back(enemyBean(1));
    // The index moves before the event, since the update goes by the current enemy. Both enemies
    // are made with the same number, so they share one entry, which rises to 2.
    battle->currentEnemyIdx = 1;
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_TREASURE_UPDATE);
    EXPECT_EQ(battle->battleScore->enemyMap["1"], 2);
    EXPECT_EQ(score.goldsCount, 57);
}

TEST_F(ChainBattleTurnTest, TwoEnemiesGetTwoFreshTurnsOnTheSameSpheres)
{
    auto second = enemyBean(2);
    second->maxHp = second->hp = 900;
    battle->enemyList.push_back(second);
    startTurn();
    firstTouch();
    untilStopped();
    EXPECT_TRUE(puzzle->timer()->isTimeOver());
    const auto spheres = puzzle->sphereList();
    ASSERT_FALSE(spheres.empty());
    battle->currentEnemyIdx = 1;
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_START);
    // The gauge takes the second enemy's hit points as soon as the scene reports the start, before
    // the fade-in has run. The timer and the first-touch flag are checked once the board runs
    // again.
    EXPECT_EQ(puzzle->attackGauge()->maxHp(), 900);
    EXPECT_EQ(puzzle->attackGauge()->hp(), 900);
    untilRunning();
    EXPECT_DOUBLE_EQ(puzzle->timer()->time(), 10);
    EXPECT_FALSE(puzzle->isTouchStart());
    EXPECT_EQ(puzzle->sphereList(), spheres);
}

TEST_F(ChainBattleTurnTest, TheScenesOutcomesReachTheCallbacksAndItsHitPointsTheHeader)
{
    startTurn();
    battle->partyBean->hp = 250;
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_HP_UPDATE);
    frames(31);
    EXPECT_EQ(puzzle->header()->hp(), 250);
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_LOSE);
    EXPECT_EQ(losses, 1);
    // The screen takes the puzzle off and disposes it from inside the win.
    onWin = [this] { puzzle->removeFromParent(true); };
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_WIN);
    EXPECT_EQ(wins, 1);
    EXPECT_TRUE(puzzle->disposed());
    scene->raise(AvatarBattleScreen::CHAIN_BATTLE_WIN);
    EXPECT_EQ(wins, 1);
    frames(30);
}

TEST_F(ChainBattleTurnTest, ADisposedPuzzleDoesNothingMoreWithItsCallsPending)
{
    startTurn();
    firstTouch();
    for (int chain = 0; chain < 2; ++chain) {
        puzzle->placeSpheres(row(ColorSphereType::Red, 3, 80, 200));
        drag(pointsOf(row(ColorSphereType::Red, 3, 80, 200)));
        frames(10);
    }
    // The heal is tapped without a frame afterwards, so its late sound is still due. Together with
    // the third combo's cut-in and the added fever, this leaves several kinds of calls pending at
    // the disposal.
    tap(SpecialSphereType::Heal, {500, 700});
    puzzle->placeSpheres(row(ColorSphereType::Red, 3, 80, 200));
    drag(pointsOf(row(ColorSphereType::Red, 3, 80, 200)));
    ASSERT_EQ(effectsOf<CutInCombo>(), 1);
    puzzle->timer()->addFever(3);
    takeSounds();
    // Sounds are emptied and the stops remembered just before the disposal, so whatever shows up
    // later comes from a call that outlived the puzzle. The 150 frames are five seconds, longer
    // than the fever of three.
    const int stops = scene->stops;
    puzzle->removeFromParent(true);
    for (int frame = 0; frame < 150; ++frame) {
        frames(1);
    }
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_FALSE(puzzle->isPlay());
    EXPECT_FALSE(puzzle->isFever());
    EXPECT_EQ(scene->stops, stops);
    EXPECT_EQ(scene->plays, 0);
    EXPECT_EQ(puzzle->physicalSpace(), nullptr);
}

TEST_F(ChainBattleTurnTest, TheRealSceneLeadsIntoTheFirstTurn)
{
    // The fake scene is not created here, so the fixture's scene pointer stays null and no event
    // can be raised by hand; the real scene has to lead into the turn by itself.
    makePuzzle(true);
    puzzle->start();
    EXPECT_NE(std::dynamic_pointer_cast<AvatarBattleScreen>(puzzle->scene()->view()), nullptr);
    frames(130);
    // Touches the stage directly, in stage coordinates, because the usual helper shifts points
    // down by the header's height.
    stage->touchAt(1, TouchPhase::Began, {5, 5});
    stage->touchAt(1, TouchPhase::Ended, {5, 5});
    for (int frame = 0; frame < 90 && !puzzle->isPlay(); ++frame) {
        frames(1);
    }
    EXPECT_TRUE(puzzle->isPlay());
    EXPECT_FALSE(puzzle->scene()->view()->visible());
}

} // namespace
} // namespace vesk::chainbattle
