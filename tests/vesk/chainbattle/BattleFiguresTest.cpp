/*
 * Drives the battle's figures, party members and three kinds of enemy, and checks which label
 * range each pose plays, where the figure stands and which children it has. The fixture builds a
 * view from a bean, sets its position and adds it to the stage; a test then calls a pose, lets
 * frames pass and compares the figure's played range with the expected one. The position has to be
 * set before start, because start slides the figure in towards it.
 */
#include "vesk/chainbattle/ChainBattleAvatar.hpp"
#include "vesk/chainbattle/ChainBattleEnemy.hpp"
#include "vesk/chainbattle/ChainBattleEnemy2.hpp"
#include "vesk/chainbattle/ChainBattleHung.hpp"

#include "engine/timeline/MovieClip.hpp"

#include "SceneStage.hpp"

namespace vesk::chainbattle {
namespace {

using vesk::testing::dumpTree;

class BattleFiguresTest : public testing::SceneStage {
protected:
    std::shared_ptr<EnemyFigure> enemyView(std::int32_t enemyId, std::int32_t atkInterval = 2)
    {
        const auto bean = enemyBean(enemyId, atkInterval);
        std::shared_ptr<EnemyFigure> view;
        // The id alone picks the class: 13 and 20 give the hung figure, 31 the avatar enemy and 34
        // the last kind.
        if (enemyId <= 30) {
            view = std::make_shared<ChainBattleHung>(bundle(), projects, bean, context());
        } else if (enemyId == 31) {
            view = std::make_shared<ChainBattleEnemy>(bundle(), projects, bean, context());
        } else {
            view = std::make_shared<ChainBattleEnemy2>(bundle(), projects, bean, context());
        }
        // This is where the slide ends: start moves an enemy 400 to the left, from 150 to -250,
        // and brings it back here.
        view->setPosition(150, 500);
        stage->addChild(view);
        return view;
    }
    std::shared_ptr<ChainBattleAvatar> avatar(std::int32_t charId, bool isLeader = false,
                                              bool isAssist = false)
    {
        const auto member = std::make_shared<ChainBattleCharacterBean>(
            *vesk::testing::battleMember(charId, isLeader, isAssist));
        auto view = std::make_shared<ChainBattleAvatar>(bundle(), projects, member, context());
        // A member comes in from the other side: start puts it at 400 + 400 = 800 and it slides
        // back to 400.
        view->setPosition(400, 500);
        stage->addChild(view);
        return view;
    }
    // The third value tells whether the range repeats. The wait, walk and happy poses repeat,
    // while an attack or a damage plays once.
    static PlayedRange loop(const std::string& start, const std::string& end) { return {start, end, true}; }
    static PlayedRange once(const std::string& start, const std::string& end) { return {start, end, false}; }
};

TEST_F(BattleFiguresTest, AHungEnemyStartsItsFamilyAndSlidesInWaitingInItsSuffix)
{
    const auto view = enemyView(13);
    view->start();
    ASSERT_TRUE(view->figure().player());
    EXPECT_EQ(view->figure().player()->anime()->name(), "avatar_hung_c");
    EXPECT_EQ(view->figure().played(), loop("wait_start_red", "wait_loop_red"));
    EXPECT_FLOAT_EQ(view->x(), -250);
    frames(61);
    EXPECT_FLOAT_EQ(view->x(), 150);
    EXPECT_EQ(view->figure().played(), loop("wait_start_red", "wait_loop_red")) << "no walk";
    EXPECT_NE(dumpTree(*view).find("[CharaRed@"), std::string::npos) << dumpTree(*view);

    view->attack();
    EXPECT_EQ(view->figure().played(), once("bat_atc_ch17_start_red", "bat_atc_ch17_end_red"));
    // The attack adds no child here, whereas the avatar enemy below gains a fourth one, its
    // effect.
    EXPECT_EQ(view->numChildren(), 3U) << "no effect";
}

TEST_F(BattleFiguresTest, TheAvatarEnemyIsMirroredAndStrikesInItsColourWithAMirroredEffect)
{
    const auto view = enemyView(31);
    view->start();
    EXPECT_EQ(view->figure().played(), loop("walk_start", "walk_loop"));
    frames(61);
    EXPECT_EQ(view->figure().played(), loop("wait_start", "wait_loop")) << "waits once arrived";
    EXPECT_FLOAT_EQ(view->figure().player()->scaleX(), -1);
    // Empties the recorded sounds, so that the check after the attack sees only what the attack
    // itself played.
    takeSounds();

    view->attack();
    EXPECT_EQ(view->figure().played(), once("bat_atc_ch06_start", "bat_atc_ch06_end"));
    ASSERT_EQ(view->numChildren(), 4U) << dumpTree(*view, 1);
    const auto& effect = view->children().back();
    EXPECT_FLOAT_EQ(effect->scaleX(), -1);
    EXPECT_TRUE(takeSounds().empty()) << "enemies make no sound of their own";
    // Four frames outlast the attack range, and the figure goes back to its wait loop without
    // another call.
    frames(4);
    EXPECT_EQ(view->figure().played(), loop("wait_start", "wait_loop"));
}

TEST_F(BattleFiguresTest, TheEnemyFigureStrikesWithItsOwnRangeThenWaits)
{
    const auto view = enemyView(34);
    view->attack();
    EXPECT_EQ(view->figure().played(), once("bat_atc_chene_start", "bat_atc_chene_end"));
    EXPECT_EQ(view->figure().player()->anime()->name(), "avatar_enemy");
    EXPECT_FLOAT_EQ(view->figure().player()->x(), -10);
    frames(4);
    EXPECT_EQ(view->figure().played(), loop("wait_start", "wait_loop"));
    view->damage();
    // An attack is back in its wait after 4 frames. After 10 the damage range is still the played
    // one, because a damage does not fall back to the wait.
    frames(10);
    EXPECT_EQ(view->figure().played(), once("damage_start", "damage_end")) << "a damage holds";
}

TEST_F(BattleFiguresTest, TheCounterShowsTheCountAndNothingForACountWithoutASequence)
{
    const auto view = enemyView(3, 3);
    const auto number = view->counter()->childClip("number_mc");
    EXPECT_EQ(view->attackCount(), 3);
    EXPECT_EQ(number->player().currentSequence(), "number3");
    EXPECT_FLOAT_EQ(view->counter()->x(), -120);
    view->setAttackCount(view->attackCount() - 1);
    EXPECT_EQ(number->player().currentSequence(), "number2");
    EXPECT_TRUE(number->visible());
    // A count with no sequence of its own hides the number; otherwise the clip would go on showing
    // the 2 from the call before.
    view->setAttackCount(12);
    EXPECT_FALSE(number->visible());
    view->setAttackCount(-1);
    EXPECT_FALSE(number->visible());
}

TEST_F(BattleFiguresTest, AMemberAttacksInItsColourWithItsSoundThenWaits)
{
    const auto view = avatar(4);
    takeSounds();
    view->attack();
    EXPECT_EQ(view->figure().played(), once("bat_atc_ch04_start", "bat_atc_ch04_end"));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_035"});
    ASSERT_EQ(view->numChildren(), 3U) << "badge, player, effect";
    EXPECT_FLOAT_EQ(view->children().back()->scaleX(), 1);
    frames(4);
    EXPECT_EQ(view->figure().played(), loop("wait_start", "wait_loop"));
    // The figure is already waiting after 4 frames, but the effect runs on its own range and is
    // gone by frame 14, leaving the badge and the player.
    frames(10);
    EXPECT_EQ(view->numChildren(), 2U) << "the effect has left";
}

TEST_F(BattleFiguresTest, TheLeaderAndTheAssistWearTheirOwnBadges)
{
    EXPECT_EQ(ChainBattleAvatar::badgeName(1, true), "LeaderRed");
    EXPECT_EQ(ChainBattleAvatar::badgeName(5, false), "CharaPurple");
    EXPECT_EQ(ChainBattleAvatar::badgeName(7, false), "");

    const auto assistProject =
        vesk::testing::loadPlainProject(juggler, *gl.renderer, "sspj/scene/avatar_party.ssae", "ASSIST");
    // The assist's project is looked up under the key 100 and not under the member's id, which is
    // 6 here. It is registered before the avatar is built.
    projects.avatarProjects[100] = assistProject;
    const auto assist = avatar(6, false, true);
    assist->wait();
    EXPECT_EQ(assist->figure().player()->project(), assistProject);
    EXPECT_NE(dumpTree(*assist).find("[CharaGreen@"), std::string::npos);
    const auto leader = avatar(1, true);
    EXPECT_NE(dumpTree(*leader).find("[LeaderRed@"), std::string::npos);
}

TEST_F(BattleFiguresTest, FiguresWalkInFromTheirSideAndStopOnlyOnceTheyPlay)
{
    const auto view = avatar(2);
    // A player is made only when a pose first needs one, so stop has to cope with a figure that
    // has none and must not create one.
    view->stop();
    EXPECT_FALSE(view->figure().player()) << "stop before a pose makes no player";
    view->start();
    EXPECT_EQ(view->figure().played(), loop("walk_start", "walk_loop"));
    EXPECT_FLOAT_EQ(view->x(), 800);
    frames(61);
    EXPECT_FLOAT_EQ(view->x(), 400);
    EXPECT_EQ(view->figure().played(), loop("wait_start", "wait_loop"));
    view->dead();
    frames(3);
    // After three frames of the dead pose, stop leaves the player halted on the first frame of
    // that range, and a later pose can still start from there.
    view->stop();
    EXPECT_FALSE(view->figure().player()->isPlaying());
    EXPECT_EQ(view->figure().player()->currentFrame(), view->figure().player()->getLabel("dead_start"));
    view->happy();
    EXPECT_EQ(view->figure().played(), loop("happy_start", "happy_loop"));

    const auto enemy = enemyView(20);
    enemy->stop();
    EXPECT_FALSE(enemy->figure().player());
}

} // namespace
} // namespace vesk::chainbattle
