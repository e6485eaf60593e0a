/*
 * Plays whole chain battles on a fake stage and checks what the battle screen shows, sounds and
 * announces at which second. A test builds the scene on a list of enemies, passes the entrance
 * with a touch, edits the shared battle bean as the puzzle would, then calls play() and steps
 * frames. Scene events and sounds go into one log stamped with the fixture's clock, so order and
 * timing are compared together. Dialogs are answered through fake control players, and replies to
 * the continue request come from a fake command channel.
 */
#include "vesk/chainbattle/AvatarBattleScreen.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/Banners.hpp"
#include "vesk/chainbattle/BattleTurn.hpp"
#include "vesk/chainbattle/ChainBattleAvatar.hpp"
#include "vesk/chainbattle/EnemyFigure.hpp"
#include "vesk/chainbattle/SkillButton.hpp"
#include "vesk/chainbattle/SkillPoint.hpp"
#include "vesk/chainbattle/TouchStartBattle.hpp"
#include "vesk/chainbattle/particle/AttackParticleSystem.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/model/data/UserStatus.hpp"

#include "engine/display/TouchPhase.hpp"
#include "engine/ui/PopUpManager.hpp"

#include "SceneStage.hpp"
#include "support/FakeAssets.hpp"
#include "particle/RadialEmitter.hpp"
#include "vesk/common/display/FakeControlPlayer.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include <cstdio>

namespace vesk::chainbattle {
namespace {

using Scene = AvatarBattleScreen;

using testing::RADIAL;

// Owns the services the scene borrows by pointer or captured reference, among them the pop-up
// manager and the counters, so the scene has to be disposed before the fixture goes.
class AvatarBattleScreenTest : public testing::SceneStage {
protected:
    AvatarBattleScreenTest()
    {
        // The particle description is loaded up front, because the scene receives this asset store
        // in build() and hits later create particle systems.
        files->add("particle/attack_particle_system.xml", RADIAL);
        assets->enqueueWithName(std::string("particle/attack_particle_system.xml"), std::nullopt, nullptr);
        assets->loadQueue({});
        // Controls made from here on get a fake player, which is what lets answer() cast a
        // dialog's player and tap its parts by name.
        common::SspjBasedControl::installServices(
            {&juggler,
             [](const auto&) { return std::make_shared<common::testing::FakeControlPlayer>(); },
             {},
             {}});
        // The dialogs need a project under this key; the avatar effect project fills the slot, as
        // the fake players do the acting.
        projects.projects["POPUP"] = projects.projects["AVATAR_EFFECT"];
        // The fourth value is the jewel balance of 5 that the continue tests start from.
        Vesk::currentStatus = std::make_shared<model::UserStatus>(10, 50, 1000, 5, 0);
    }
    ~AvatarBattleScreenTest() override
    {
        // Some tests have already disposed the scene by now, so dispose() has to bear a second
        // call. The scene goes first, then the dialogs, and the services and status they may use
        // are withdrawn last.
        if (scene) {
            scene->dispose();
        }
        popUps.removeAllPopUps(true);
        common::SspjBasedControl::installServices({});
        Vesk::currentStatus.reset();
    }

    // Builds the scene on a battle of these enemies, logging its events.
    void build(const std::vector<std::shared_ptr<data::CmddChainBattleEnemy>>& enemies)
    {
        // The scene and the tests share this bean: a test writes hp or damage into it between
        // plays, and reads back what the scene changed.
        battle = std::make_shared<ChainBattleBean>(battleOf(enemies));
        gauge = AttackGauge::create(bundle());
        AvatarBattleScreen::Services services;
        services.players = {&juggler, gl.renderer.get()};
        services.channel = channel;
        services.reloadUserStatus = [this] { ++reloads; };
        services.profileUpdated = [this] { ++profileUpdates; };
        services.popUps = &popUps;
        // A constant in place of chance keeps voices, positions and times repeatable.
        services.random = [] { return 0.25; };
        scene =
            std::make_shared<Scene>(assets, bundle(), std::make_shared<ChainBattleSspjProjectsBean>(projects),
                                    nullptr, battle, gauge, services);
        stage->addChild(scene);
        for (const char* event :
             {Scene::CHAIN_BATTLE_START, Scene::CHAIN_BATTLE_RESULT_END, Scene::CHAIN_BATTLE_HP_UPDATE,
              Scene::CHAIN_BATTLE_TREASURE_UPDATE, Scene::CHAIN_BATTLE_WIN, Scene::CHAIN_BATTLE_LOSE}) {
            listeners.add(scene->addEventListener(event, [this, event](engine::Event&) { note(event); }));
        }
        // Sounds recorded while building are thrown away, so the log starts with those of the
        // first stepped frame.
        takeSounds();
    }
    void note(const std::string& what)
    {
        // One decimal is coarser than a frame of 1/30 s, so an expected time such as 2.7 covers
        // several neighbouring frames.
        char at[16];
        std::snprintf(at, sizeof at, "%.1f", clock);
        log.push_back(what + "@" + at);
    }
    // Steps the clock, logging the sounds of each frame.
    void run(double seconds)
    {
        // Thirty frames make a second: 2.1 s gives 63 frames. Adding 0.5 rounds to the nearest
        // count, so a product that falls just short of a whole number doesn't lose a frame.
        const int count = static_cast<int>(seconds * 30 + 0.5);
        for (int i = 0; i < count; ++i) {
            // The clock moves before the frame runs, so an event raised in the frame carries the
            // time at the frame's end.
            clock += 1.0 / 30;
            frames(1);
            for (const auto& sound : takeSounds()) {
                note(sound);
            }
        }
    }
    // The log since the last call, with times from the mark.
    std::vector<std::string> takeLog()
    {
        // A moved-from vector has no guaranteed content, so it is cleared explicitly before new
        // entries arrive.
        auto taken = std::move(log);
        log.clear();
        return taken;
    }
    // Resets the stamps only; the scene's own timing runs on the stepped frames and doesn't
    // notice.
    void resetClock() { clock = 0; }
    void touch(engine::Point at = {5, 5})
    {
        stage->touchAt(1, engine::TouchPhase::Began, at);
        stage->touchAt(1, engine::TouchPhase::Ended, at);
    }
    // Returns the first child of that type on the front layer, or null, so tests can use the
    // result as a check that something is showing.
    template <class T>
    std::shared_ptr<T> front() const
    {
        for (const auto& child : scene->frontLayer()->children()) {
            if (auto found = std::dynamic_pointer_cast<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    std::size_t onAvatarLayer() const
    {
        const auto& kids = scene->avatarLayer()->children();
        return static_cast<std::size_t>(std::count_if(kids.begin(), kids.end(), [](const auto& child) {
            return std::dynamic_pointer_cast<T>(child) != nullptr;
        }));
    }
    // The entrance up to "ChainBattleStart", touched once the prompt shows.
    void enter()
    {
        // The touch has to wait for the prompt, which shows by 4.1 s. Callers usually drop the
        // entrance's log and reset the clock afterwards, so later times count from play().
        scene->start();
        run(4.1);
        touch();
        run(0.1);
    }
    common::PopUpDialogBase* topDialog() const
    {
        // Later children lie on top, so the search runs backwards and skips children that aren't
        // dialogs.
        const auto& kids = popUps.root()->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            if (auto* dialog = dynamic_cast<common::PopUpDialogBase*>(it->get())) {
                return dialog;
            }
        }
        return nullptr;
    }
    // Drives the top dialog through its life: validate() comes before the player is fetched, the
    // first finish() ends the opening, and the second ends what the tap started. The short run
    // then lets the scene react.
    void answer(const std::string& part)
    {
        auto* dialog = topDialog();
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_NE(dialog, nullptr) << part;
        dialog->validate();
        auto& player = dynamic_cast<common::testing::FakeControlPlayer&>(*dialog->animePlayer());
        player.finish();
        player.tap(part);
        player.finish();
        run(0.1);
    }
    // One enemy of 1 Jewel-cheap strength whose first strike takes the party to exactly 0, then the
    // continue question.
    void defeat()
    {
        // An interval of 1 makes the enemy strike in the first play(), and the 8 s run lasts until
        // the question is up.
        auto enemy = vesk::testing::battleEnemy(2, 500, std::nullopt);
        enemy->atkInterval = 1;
        enemy->atk = 1000;
        build({enemy});
        enter();
        takeLog();
        resetClock();
        scene->play();
        run(8.0);
    }

    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    engine::PopUpManager popUps{stage, 640, 1136};
    std::shared_ptr<model::testing::FakeCommandChannel> channel =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<ChainBattleBean> battle;
    std::shared_ptr<AttackGauge> gauge;
    std::shared_ptr<Scene> scene;
    std::vector<std::string> log;
    engine::ListenerGroup listeners;
    double clock = 0;
    int reloads = 0;
    int profileUpdates = 0;
};

// Seven figures are the six party members plus the enemy. The second build uses an id without a
// view and leaves six.
TEST_F(AvatarBattleScreenTest, TheFiguresStandInTheirSlotsOrderedByHeight)
{
    build({vesk::testing::battleEnemy(13, 500, std::nullopt)});
    const auto& kids = scene->avatarLayer()->children();
    ASSERT_EQ(kids.size(), 7U);
    for (std::size_t i = 1; i < kids.size(); ++i) {
        EXPECT_LE(kids[i - 1]->y(), kids[i]->y());
    }
    EXPECT_FLOAT_EQ(scene->avatars()[3]->x(), 550);
    EXPECT_FLOAT_EQ(scene->avatars()[3]->y(), 350);
    EXPECT_FALSE(scene->enemy()->visible());
    EXPECT_FLOAT_EQ(scene->enemy()->x(), 150);

    // build() replaces the scene pointer without disposing the old scene, so that is done here
    // first.
    scene->dispose();
    build({vesk::testing::battleEnemy(40, 500, std::nullopt)});
    EXPECT_EQ(scene->enemy(), nullptr) << "an unknown id gets no view";
    EXPECT_EQ(scene->avatarLayer()->numChildren(), 6U);
}

// Follows one battle through a plain turn, a kill with drops, the next enemy's entrance and the
// final win. The clock is reset before each play(), so every expected list counts from its own
// start.
TEST_F(AvatarBattleScreenTest, TwoEnemiesEnterAreFoughtKilledAndWon)
{
    auto first = vesk::testing::battleEnemy(
        2, 500, {{vesk::testing::battleDrop(2, 1), vesk::testing::battleDrop(5, 90)}});
    auto second = vesk::testing::battleEnemy(34, 300, std::nullopt);
    build({first, second});
    scene->start();
    run(2.0);
    EXPECT_TRUE(scene->skillPoint()->visible());
    EXPECT_TRUE(front<BattleTurn>());
    run(2.1);
    ASSERT_TRUE(front<TouchStartBattle>());
    touch();
    run(0.1);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"v_b_ch01_01@0.0", "ChainBattleStart@4.1"}));

    // Members 1 and 2 dealt damage; the enemy is blue, so member 2's hit is critical.
    resetClock();
    // The test stands in for the puzzle: damages of 100 and 150 add up to 250, which is taken from
    // hp (500 to 250) and set as the attack points. The scene shows the hits and clears the attack
    // points.
    auto& party = *battle->partyBean;
    auto& enemy = *battle->enemyList[0];
    party.characterList[0]->currentTurnDamage = 100;
    party.characterList[1]->currentTurnDamage = 150;
    enemy.hp -= 250;
    enemy.attackPoint = 250;
    scene->play();
    run(4.0);
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"se_032@2.0", "v_b_ch01_06@2.0", "se_033@2.7", "v_b_ch02_08@2.7",
                                        "se_009@3.0", "se_010@3.7", "ChainBattleResultEnd@3.9"}));
    EXPECT_EQ(battle->skillPoint, 1);
    EXPECT_EQ(enemy.attackPoint, 0);
    EXPECT_EQ(scene->enemy()->attackCount(), 1);
    // One particle system for each of the two members who dealt damage.
    EXPECT_EQ(onAvatarLayer<AttackParticleSystem>(), 2U);

    // The puzzle killed it: the points still rise, no count-down, the drops, the fade and the next.
    resetClock();
    enemy.hp = 0;
    scene->play();
    run(2.6);
    EXPECT_EQ(battle->skillPoint, 2);
    EXPECT_EQ(scene->enemy()->attackCount(), 1);
    EXPECT_EQ(onAvatarLayer<DropItem>(), 2U);
    std::vector<float> dropXs;
    for (const auto& child : scene->avatarLayer()->children()) {
        if (std::dynamic_pointer_cast<DropItem>(child)) {
            dropXs.push_back(child->x());
            EXPECT_FLOAT_EQ(child->y(), 600);
        }
    }
    EXPECT_EQ(dropXs, (std::vector<float>{120, 150}));
    run(1.0);
    EXPECT_EQ(battle->currentEnemyIdx, 1);
    EXPECT_EQ(scene->enemy()->enemyBean().enemyId, 34);
    // The next enemy makes its own entrance and waits for a touch again. The runs add up to 2.6 +
    // 1.0 + 2.1 = 5.7 s, the time stamped on ChainBattleStart.
    run(2.1);
    touch();
    run(0.1);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"ChainBattleTreasureUpdate@2.5", "se_029@2.5",
                                                   "ChainBattleStart@5.7"}));

    // The last kill: no drop list, no sound; the music stops, voice 13 and the win 3 s later.
    resetClock();
    battle->enemyList[1]->hp = 0;
    scene->play();
    run(7.0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"ChainBattleTreasureUpdate@2.5", "v_b_ch01_13@3.5",
                                                   "ChainBattleWin@6.5"}));
    EXPECT_EQ(scene->avatars()[2]->figure().played()->start, "happy_start");
}

TEST_F(AvatarBattleScreenTest, ATakenSkillCutsTheEnemyAndADeclinedOneKeepsThePoints)
{
    build({vesk::testing::battleEnemy(2, 100, std::nullopt)});
    enter();
    // Three points are enough for the skill to be offered. Taking it spends them all and brings hp
    // from 70 to 50; declining must leave both at 3 and 50.
    battle->skillPoint = 3;
    battle->enemyList[0]->hp = 70;
    takeLog();
    resetClock();
    scene->play();
    run(2.1);
    const auto button = front<SkillButton>();
    ASSERT_TRUE(button);
    // The tap is aimed at the middle of the clip's bounds, so the test holds no fixed button
    // position.
    const auto box = button->clip()->bounds();
    touch(engine::Point{box.x + box.width / 2, box.y + box.height / 2});
    EXPECT_EQ(battle->skillPoint, 0);
    run(0.1);
    EXPECT_TRUE(front<SkillBom>());
    run(3.0);
    EXPECT_EQ(battle->enemyList[0]->hp, 50);
    const auto entries = takeLog();
    ASSERT_GE(entries.size(), 2U);
    EXPECT_EQ(entries[0].substr(0, 11), "v_b_ch01_10");
    EXPECT_EQ(entries[1].substr(0, 6), "se_042");
    // The times follow the '@': the voice name has 11 characters, so its time starts at 12, and
    // the sound name has 6, so at 7. The stamps are already rounded to tenths, and the tolerance
    // just absorbs floating-point error.
    EXPECT_NEAR(std::stod(entries[1].substr(7)) - std::stod(entries[0].substr(12)), 0.3, 0.01);

    battle->skillPoint = 3;
    scene->play();
    run(2.1);
    ASSERT_TRUE(front<SkillButton>());
    // A touch in the far corner, off the button, counts as declining.
    touch({630, 1100});
    run(3.0);
    EXPECT_EQ(battle->skillPoint, 3);
    EXPECT_EQ(battle->enemyList[0]->hp, 50);
}

TEST_F(AvatarBattleScreenTest, AStrikeToExactlyZeroGivesDeathPosesThenVoiceFourteenAndTheQuestion)
{
    auto enemy = vesk::testing::battleEnemy(2, 500, std::nullopt);
    enemy->atkInterval = 1;
    build({enemy});
    // Hp is lowered to what one strike takes, so this tests the boundary where the party lands on
    // 0 and not below.
    battle->partyBean->hp = 120;
    enter();
    takeLog();
    resetClock();
    scene->play();
    run(8.0);
    EXPECT_EQ(battle->partyBean->hp, 0);
    const auto entries = takeLog();
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "ChainBattleHpUpdate@3.5"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "v_b_ch03_11@3.5"), entries.end());
    EXPECT_EQ(entries.back(), "v_b_ch01_14@8.0");
    EXPECT_EQ(scene->avatars()[0]->figure().played()->start, "dead_start");
    // The count equals atkInterval again, so after a continue the enemy starts from a full
    // counter.
    EXPECT_EQ(scene->enemy()->attackCount(), 1) << "set back before the outcome";
    ASSERT_NE(dynamic_cast<common::YesNoDialog*>(topDialog()), nullptr);
}

// One reply to the continue request and everything it should lead to. The name also becomes the
// test's suffix and selects the extra checks for the granted case.
struct ContinueCase {
    std::string name;
    // A factory, so the reply is built when the test runs and not when the table is registered.
    std::function<std::shared_ptr<data::Message>()> reply;
    std::vector<std::string> events;
    int jewels;
    int reloads;
    int networkErrors;
    // The kind of pop-up that shows afterwards: "", "ok", "yesno".
    std::string popUp;
};

class ContinueTable : public AvatarBattleScreenTest, public ::testing::WithParamInterface<ContinueCase> {};

std::shared_ptr<data::Message> continueStatus(std::uint32_t status)
{
    auto reply = std::make_shared<data::CmdContinueBattleResp>();
    reply->status = status;
    return reply;
}

TEST_P(ContinueTable, TheReplyDecidesTheBattle)
{
    const auto& row = GetParam();
    defeat();
    // Drops the strike and its voice, leaving only what the answer and reply cause.
    takeLog();
    answer("popup_yes_btn");
    ASSERT_EQ(channel->sent.size(), 1U);
    EXPECT_EQ(channel->sent[0].commandNo, 81310);
    // The request carries the balance the player saw, here the 5 jewels from the fixture.
    EXPECT_EQ(channel->lastSent<data::CmdContinueBattle>()->jewelAtRequest, 5U);
    channel->reply(row.reply());
    run(0.1);
    std::vector<std::string> events;
    for (const auto& entry : takeLog()) {
        if (entry.starts_with("Chain")) {
            events.push_back(entry.substr(0, entry.find('@')));
        }
    }
    EXPECT_EQ(events, row.events);
    EXPECT_EQ(Vesk::currentStatus->jewels, row.jewels);
    EXPECT_EQ(reloads, row.reloads);
    EXPECT_EQ(channel->networkErrors, row.networkErrors);
    auto* dialog = topDialog();
    const std::string shown = !dialog                                              ? ""
                              : dynamic_cast<common::OkDialog*>(dialog) != nullptr ? "ok"
                                                                                   : "yesno";
    EXPECT_EQ(shown, row.popUp);
    if (row.name == "grantedGoesOnAgainstTheSameEnemy") {
        EXPECT_EQ(battle->partyBean->hp, battle->partyBean->maxHp);
        EXPECT_EQ(profileUpdates, 1);
        EXPECT_EQ(scene->avatars()[4]->figure().played()->start, "wait_start");
        EXPECT_EQ(scene->enemy()->attackCount(), 1) << "a full counter";
    }
    // The notice alone raises no event, as the empty list in the table shows; the battle is lost
    // once it is closed.
    if (row.popUp == "ok") {
        answer("popup_ok_btn");
        EXPECT_EQ(takeLog().back().substr(0, 16), "ChainBattleLose@");
    }
    if (row.popUp == "yesno") {
        EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const auto& e) {
            return e.starts_with("v_b_ch01_14");
        })) << "the question comes again without the voice";
    }
}

// Only status 0 costs a jewel, taking 5 to 4. Status 1 ends in a notice, a status mismatch reloads
// the user status and asks again, and status 7 or a reply of another type counts as one network
// error with no dialog.
INSTANTIATE_TEST_SUITE_P(
    AvatarBattleScreen, ContinueTable,
    ::testing::Values(
        ContinueCase{"grantedGoesOnAgainstTheSameEnemy",
                     [] { return continueStatus(0); },
                     {"ChainBattleHpUpdate", "ChainBattleResultEnd"},
                     4,
                     0,
                     0,
                     ""},
        ContinueCase{"tooFewJewelsLosesAfterItsNotice", [] { return continueStatus(1); }, {}, 5, 0, 0, "ok"},
        ContinueCase{"aStaleBalanceReloadsAndAsksAgain",
                     [] { return std::make_shared<data::CmdErrorStatusMismatch>(); },
                     {},
                     5,
                     1,
                     0,
                     "yesno"},
        ContinueCase{"anotherStatusIsANetworkError", [] { return continueStatus(7); }, {}, 5, 0, 1, ""},
        ContinueCase{"anotherReplyIsANetworkError",
                     [] { return std::make_shared<data::CmdEndQuestResp>(); },
                     {},
                     5,
                     0,
                     1,
                     ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(AvatarBattleScreenTest, NoToTheQuestionOrToARetryLoses)
{
    defeat();
    answer("popup_no_btn");
    EXPECT_EQ(takeLog().back().substr(0, 16), "ChainBattleLose@");
    EXPECT_TRUE(channel->sent.empty());

    // defeat() builds a second scene, so the first is disposed and released beforehand.
    scene->dispose();
    scene.reset();
    defeat();
    // With this result the send leads to the retry dialog instead of waiting for a reply.
    channel->nextResult = -1;
    answer("popup_yes_btn");
    ASSERT_NE(dynamic_cast<common::CommandRetryDialog*>(topDialog()), nullptr);
    channel->nextResult = 0;
    // Changed between the failed send and the retry, which shows that the retry reads the balance
    // anew: the request says 3, not 5.
    Vesk::currentStatus->jewels = 3;
    answer("popup_yes_btn");
    EXPECT_EQ(channel->lastSent<data::CmdContinueBattle>()->jewelAtRequest, 3U) << "the then current jewels";
    // The mismatch brings the question back, the next yes fails to send, and the last answer is a
    // no to the retry dialog, not to the question.
    channel->nextResult = -1;
    channel->reply(std::make_shared<data::CmdErrorStatusMismatch>());
    answer("popup_yes_btn");
    answer("popup_no_btn");
    EXPECT_EQ(takeLog().back().substr(0, 16), "ChainBattleLose@");
}

TEST_F(AvatarBattleScreenTest, ADisposedSceneDoesNothingMore)
{
    auto enemy = vesk::testing::battleEnemy(2, 500, std::nullopt);
    enemy->atkInterval = 1;
    build({enemy});
    enter();
    // Two attackers make two hits, so disposing after the first leaves one pending. At 2.8 s no
    // particles exist and at 3.1 s there is one system; the second must never show up in the log.
    battle->partyBean->characterList[0]->currentTurnDamage = 100;
    battle->partyBean->characterList[3]->currentTurnDamage = 100;
    takeLog();
    scene->play();
    run(2.8);
    EXPECT_EQ(onAvatarLayer<AttackParticleSystem>(), 0U) << "the first hit is still to come";
    run(0.3);
    EXPECT_EQ(onAvatarLayer<AttackParticleSystem>(), 1U);
    takeLog();
    scene->dispose();
    run(10);
    EXPECT_EQ(takeLog(), std::vector<std::string>{});
    scene.reset();

    defeat();
    answer("popup_yes_btn");
    takeLog();
    scene->dispose();
    // The grant arrives after the scene is gone, so the reply handler must neither raise events
    // nor take the jewel: the balance stays at 5.
    channel->reply(continueStatus(0));
    run(10);
    std::vector<std::string> events;
    for (const auto& entry : takeLog()) {
        if (entry.starts_with("Chain")) {
            events.push_back(entry);
        }
    }
    EXPECT_EQ(events, std::vector<std::string>{});
    EXPECT_EQ(Vesk::currentStatus->jewels, 5);
}

} // namespace
} // namespace vesk::chainbattle
