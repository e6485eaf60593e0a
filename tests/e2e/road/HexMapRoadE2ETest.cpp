// The board on the road: a run seeded on the devserver, a record of its start in the slot and
// "hexMap" shown through the root navigator. The walk reaches the battle stand-in, whose close
// brings the board back on the battle hex; the goal's win leads to the quest area; a second run
// retired from the stop menu lands on the area map with the run closed on the server.

#include "e2e/road/RoadTest.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/ChainBattleTutorial.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/quest/hexmap/HexMapStatus.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/display/Image.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using screenparam::HexMapScreenParam;

// Both ids have to be known to the devserver: seedRun starts the run with this pair, and showBoard
// writes the area into the record as well.
constexpr std::uint32_t FOREST_AREA = 1;
constexpr std::int64_t FOREST_ENTRY_QUEST = 101;
// The one-page sample board: the route meets the common box, the R box, the enemy, the HR and SR
// boxes and the goal.
constexpr const char* ONE_PAGE_BOARD = "q_001_01";
// The three-page sample board: an enemy on page 1 at (-3, 10), the boss of page 3 at (-3, 8).
constexpr const char* THREE_PAGE_BOARD = "q_001_02";
// Frames of the client's clock in a second.
constexpr int FPS = 60;
// The third stop of ONE_PAGE_BOARD, after the boxes at {-3, 10} and {-2, 8}. The hand-over to the
// battle and the avatar's place on the way back are both checked against it, so it has to follow
// the board's data.
const quest::HexPoint ENEMY_HEX{-1, 7};

// Helpers that look up the client's current screen, record or pop-up anew on each call and answer
// null while it is not there, so that they can be polled inside waitUntil. The others seed a run,
// show the board over it, or tap until a condition holds.
class HexMapRoadE2ETest : public e2e::RoadTest {
protected:
    HexMapRoadE2ETest() : RoadTest("hex_map_road") {}

    template <typename Screen>
    [[nodiscard]] static std::shared_ptr<Screen> active(const e2e::HeadlessClient& client)
    {
        // The cast answers null when the active screen is of another type. It does not ask whether
        // the transition is over; callers that need that check settledScreenId first.
        return std::dynamic_pointer_cast<Screen>(client.frame()->screenNavigator().activeScreen());
    }
    // The board once it has settled with its avatar shown and waits for a tap.
    [[nodiscard]] static std::shared_ptr<quest::HexMap> readyBoard(const e2e::HeadlessClient& client)
    {
        // The id is checked before the cast because settledScreenId stays empty during a
        // transition, so a board that is still moving in is not taken for a ready one.
        const auto board =
            client.settledScreenId() == quest::HexMap::SCREEN_NAME ? active<quest::HexMap>(client) : nullptr;
        // wait4Touch is part of the condition because a tap given earlier could be lost. An
        // unready board answers null, the same as no board.
        return board && board->walker() && board->walker()->visible() && board->wait4Touch() ? board
                                                                                             : nullptr;
    }
    template <typename Shown>
    [[nodiscard]] static std::shared_ptr<Shown> popUp(const e2e::HeadlessClient& client)
    {
        // Pop-ups are the direct children of the manager's root. The first one of the type in
        // child order wins, so with two of a kind open the later one is not seen.
        for (const auto& child : client.popUps().root()->children()) {
            if (auto shown = std::dynamic_pointer_cast<Shown>(child)) {
                return shown;
            }
        }
        return nullptr;
    }
    // The record that a placeholder screen found in the slot.
    [[nodiscard]] static std::shared_ptr<HexMapScreenParam> found(const e2e::HeadlessClient& client)
    {
        const auto screen = active<placeholder::PlaceholderScreen>(client);
        // The pointer form of any_cast answers null for an empty slot or another type, where the
        // reference form would throw. The type has to match exactly: the slot must hold a
        // shared_ptr to HexMapScreenParam.
        const auto* record =
            screen ? std::any_cast<std::shared_ptr<HexMapScreenParam>>(&screen->found()) : nullptr;
        return record != nullptr ? *record : nullptr;
    }
    // Taps the placeholder's button for the event in each frame until the next screen has settled.
    // A missing button is recorded as a failure at once, without waiting for the deadline.
    static bool leavePlaceholder(e2e::HeadlessClient& client, const std::string& event,
                                 const std::string& next)
    {
        // Held for the whole wait: the button is looked up on it again for each tap, and while it
        // lives no new screen can have its address, which keeps the comparison below sound.
        const auto from = active<placeholder::PlaceholderScreen>(client);
        if (!from || !from->button(event)) {
            ADD_FAILURE() << client.settledScreenId() << " has no " << event;
            return false;
        }
        return client.waitUntil([&] {
            // Checked before the tap, so that no further tap is queued once the next screen has
            // settled. Comparing the screens as well as the id tells a new screen from the one
            // being left when both have the same id.
            if (client.settledScreenId() == next && active<engine::DisplayObject>(client) != from) {
                return true;
            }
            client.tapOn(*from->button(event));
            return false;
        });
    }

    // A run of the forest's first quest for the signed-up player: its battle data and id.
    std::pair<std::shared_ptr<data::CmddChainBattleData>, std::string> seedRun()
    {
        // Player 1 has to be signed up already, so the tests go through tapIntoTheGame before they
        // seed a run. Without the player the pair comes back empty, with a recorded failure that
        // does not stop the test.
        const auto player = onServer([&] { return server().players().find(1); });
        if (!player) {
            ADD_FAILURE() << "no player signed up";
            return {};
        }
        auto battle = std::make_shared<data::CmddChainBattleData>();
        // The lists start out unset, so each is emplaced before anything is pushed into it.
        battle->enemyPartyList.emplace();
        // Two parties of one enemy each: enemy 3 with 100 HP, then enemy 31 with 100 HP.
        for (const int id : {3, 31}) {
            auto party = std::make_shared<data::CmddChainBattleEnemyParty>();
            party->enemyList.emplace();
            auto enemy = std::make_shared<data::CmddChainBattleEnemy>();
            enemy->enemyId = id;
            enemy->maxHp = 100;
            party->enemyList->push_back(enemy);
            battle->enemyPartyList->push_back(party);
        }
        // The server's run and the client's record are made from the same battle data, and the
        // returned id ties them together.
        return {battle, onServer([&] {
                    return server().quests().start(player->id, FOREST_ENTRY_QUEST, FOREST_AREA, *battle, 0);
                })};
    }
    // A seeded run's record of that phase in the slot and the board shown; answers the run's id.
    std::string showBoard(e2e::HeadlessClient& client, int phase = HexMapScreenParam::PHASE_INIT,
                          const char* board = ONE_PAGE_BOARD, int pageNum = -1,
                          quest::HexPoint hex = {-1, -1})
    {
        const auto [battle, processId] = seedRun();
        // With the default phase the page and hex stay at -1, as no position has been reached. For
        // PHASE_BATTLE the caller names the page and the hex that the battle was fought on.
        auto record =
            std::make_shared<HexMapScreenParam>(phase, processId, FOREST_AREA, board, "bg_area_01", pageNum,
                                                hex.q, hex.r, battle, nullptr, nullptr, nullptr);
        // A board shown after a battle takes its counters from the record. This score reads back
        // on the status bar as 30 golds, 2 common boxes and 1 HR box.
        if (phase == HexMapScreenParam::PHASE_BATTLE) {
            record->score = std::make_shared<model::QuestScore>(30, 2, 0, 1, 0);
        }
        // The record goes into the slot before showScreen, since the board may start loading
        // inside that call.
        client.frame()->screenArgs()->nextScreenParameter = record;
        client.frame()->screenNavigator().showScreen(quest::HexMap::SCREEN_NAME);
        return processId;
    }
    // Steps an exact number of frames, for checks that depend on the client's clock; waitUntil
    // would stop at a moment of its own.
    static void steps(e2e::HeadlessClient& client, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            client.step();
        }
    }
    // Taps the board until the condition holds.
    static bool tapBoardUntil(e2e::HeadlessClient& client, const std::function<bool()>& done)
    {
        int frames = 0;
        // The condition is asked before each tap, so no tap is queued after it holds. The taps
        // come at the 20th, 40th, 60th check and so on, about three in a second of the client's
        // clock.
        return client.waitUntil([&] {
            if (done()) {
                return true;
            }
            if (++frames % 20 == 0) {
                client.tap(e2e::CENTRE_X, e2e::CENTRE_Y);
            }
            return false;
        });
    }
    // No tutorial on show counts as done, also when it has not opened yet. The caller therefore
    // waits for the pop-up first.
    static bool tapThroughTutorial(e2e::HeadlessClient& client)
    {
        return client.waitUntil([&] {
            const auto tutorial = popUp<quest::ChainBattleTutorial>(client);
            if (!tutorial) {
                return true;
            }
            // A tutorial without a next button at the moment is left alone for this frame and
            // asked again in the next.
            if (tutorial->nextButton()) {
                client.tapOn(*tutorial->nextButton());
            }
            return false;
        });
    }
};

TEST_F(HexMapRoadE2ETest, TheWalkMeetsTheBattleComesBackOnItsHexAndEndsAtTheGoal)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    // The board's side of the hand-over, with the battle's stand-in.
    client->useStandIn("battle");
    client->useStandIn("win");

    const auto processId = showBoard(*client);
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    // The test keeps this pointer, so the board can still be asked about its state after the
    // navigator has left it.
    const auto board = readyBoard(*client);
    EXPECT_EQ(common::SoundManager::instance().lastPlayBGM(),
              std::optional<std::string>(quest::Quest::BGM14));
    const auto start = board->chipAt(quest::HexMapBase::START_HEX);
    ASSERT_TRUE(start) << "the start hex has its chip";
    EXPECT_EQ(std::pair(start->x(), start->y()), std::pair(372.0F, 965.0F));
    EXPECT_EQ(std::pair(board->walker()->x(), board->walker()->y()), std::pair(372.0F, 965.0F));
    // A new run's record has no score, so all five fields of the status bar start at 0.
    for (int field = 0; field < 5; ++field) {
        EXPECT_EQ(board->statusUI()->field(static_cast<std::size_t>(field))->text(), "0") << field;
    }
    client->saveSnapshot(shot("page"));

    // One tap walks on through the two boxes to the enemy; the first battle's tutorial comes first.
    ASSERT_TRUE(tapBoardUntil(*client, [&] { return board->isBattleStarted(); })) << why(*client);
    EXPECT_EQ(board->currentHex(), ENEMY_HEX);
    EXPECT_EQ(std::pair(board->statusUI()->numTreasureBoxCommon(), board->statusUI()->numTreasureBoxR()),
              std::pair(1, 1));
    // The flag is set as soon as the battle has started, while the tutorial has yet to be tapped
    // through.
    EXPECT_TRUE(Vesk::isTutorialCompleted(quest::HexMap::BATTLE_TUTORIAL_FLAG));
    ASSERT_TRUE(client->waitUntil([&] { return popUp<quest::ChainBattleTutorial>(*client) != nullptr; }));
    // The tap is queued for the next frame; ten frames give a menu the time to open if the button
    // still worked.
    client->tapOn(*board->statusUI()->stopButton());
    steps(*client, 10);
    EXPECT_FALSE(popUp<common::ButtonGroupDialog>(*client)) << "the stop menu is inert once a battle started";
    EXPECT_FALSE(board->isMenuOpened());
    ASSERT_TRUE(tapThroughTutorial(*client)) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "battle"; })) << why(*client);
    const auto toBattle = found(*client);
    ASSERT_TRUE(toBattle);
    // The record that started this board had page -1 and hex {-1, -1}. The one handed to the
    // battle names the real place, page 1 and the enemy's hex, from which the board is set up
    // again on return.
    EXPECT_EQ(
        std::tuple(toBattle->phase, toBattle->processId, toBattle->pageNum, toBattle->hexQ, toBattle->hexR),
        std::tuple(HexMapScreenParam::PHASE_BATTLE, processId, 1, ENEMY_HEX.q, ENEMY_HEX.r));
    ASSERT_TRUE(toBattle->score);
    EXPECT_EQ(toBattle->score->treasureBoxRCount, 1);
    EXPECT_FALSE(toBattle->battleScore) << "no battle was fought yet";
    EXPECT_TRUE(board->disposed());

    // Back from the won battle the board stands on the enemy hex with the passed stops plain.
    ASSERT_TRUE(leavePlaceholder(*client, "close", quest::HexMap::SCREEN_NAME)) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    // The board is looked up again because the first one is disposed by now.
    const auto back = readyBoard(*client);
    EXPECT_EQ(back->currentHex(), ENEMY_HEX);
    EXPECT_EQ(
        std::pair(back->walker()->x(), back->walker()->y()),
        std::pair(quest::HexMapBase::positionOf(ENEMY_HEX).x, quest::HexMapBase::positionOf(ENEMY_HEX).y));
    for (const quest::HexPoint hex :
         {quest::HexMapBase::START_HEX, quest::HexPoint{-3, 10}, quest::HexPoint{-2, 8}, ENEMY_HEX}) {
        // Types are compared by address, as the grid holds pointers to the shared HexType
        // constants.
        EXPECT_EQ(back->typeGrid().getValue(hex), &quest::HexType::BLANK) << hex.toString();
    }
    EXPECT_EQ(back->typeGrid().getValue({-3, 11}), &quest::HexType::LEFT_UP) << "path pieces keep their kind";
    // The R box is plain by now and cannot be picked up a second time, so this 1 comes from the
    // score in the record.
    EXPECT_EQ(back->statusUI()->numTreasureBoxR(), 1);
    client->saveSnapshot(shot("back_from_battle"));

    // The rest of the route ends at the goal, which hands a result record to "win".
    ASSERT_TRUE(tapBoardUntil(*client, [&] { return client->settledScreenId() == "win"; })) << why(*client);
    const auto toWin = found(*client);
    ASSERT_TRUE(toWin);
    EXPECT_EQ(std::tuple(toWin->phase, toWin->hexQ, toWin->hexR),
              std::tuple(HexMapScreenParam::PHASE_RESULT, 0, 0));
    EXPECT_EQ(std::pair(toWin->score->treasureBoxHRCount, toWin->score->treasureBoxSRCount), std::pair(1, 1));
    ASSERT_TRUE(leavePlaceholder(*client, "close", quest::Quest::SCREEN_NAME)) << why(*client);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

TEST_F(HexMapRoadE2ETest, ARunRetiredFromTheStopMenuIsClosedAndLandsOnTheAreaMap)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    // The id is kept to look the run up on the server after the retreat.
    const auto processId = showBoard(*client);
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    const auto board = readyBoard(*client);

    client->tapOn(*board->statusUI()->stopButton());
    ASSERT_TRUE(client->waitUntil([&] { return popUp<common::ButtonGroupDialog>(*client) != nullptr; }))
        << why(*client);
    EXPECT_TRUE(board->isMenuOpened());
    EXPECT_EQ(board->currentHex(), quest::HexMapBase::START_HEX) << "the stop button starts no walk";
    const auto menu = popUp<common::ButtonGroupDialog>(*client);
    // The menu may be up before its content is filled, so the search is repeated frame by frame.
    // It ends in the same check that taps the button, which makes it a single tap.
    ASSERT_TRUE(client->waitUntil([&] {
        for (const auto& child : menu->content() ? menu->content()->children()
                                                 : std::vector<std::shared_ptr<engine::DisplayObject>>{}) {
            const auto button = std::dynamic_pointer_cast<engine::Button>(child);
            if (button && button->label() == quest::HexMap::RETIRE) {
                client->tapOn(*button);
                return true;
            }
        }
        return false;
    })) << why(*client);
    // The tap on the retire button is still queued here, so the picture shows the menu open.
    client->saveSnapshot(shot("stop_menu"));
    ASSERT_TRUE(client->waitUntil([&] {
        if (client->settledScreenId() == quest::Quest::SCREEN_NAME) {
            return true;
        }
        // The question is answered in whichever frame it is up. A yes button that is not shown yet
        // makes tapObject answer false, which is ignored because the next frame tries again.
        if (popUp<common::YesNoDialog>(*client)) {
            (void)client->tapObject("popup_yes_btn");
        }
        return false;
    })) << why(*client);
    const auto run = onServer([&] { return server().quests().find(processId); });
    ASSERT_TRUE(run);
    EXPECT_EQ(std::tuple(run->open, run->questStatus), std::tuple(false, std::int64_t{2}));
    const auto quest = active<quest::Quest>(*client);
    ASSERT_TRUE(quest);
    // The quest screen can settle before its area map exists, so the map is waited for separately.
    ASSERT_TRUE(client->waitUntil([&] { return quest->areaMap() != nullptr; })) << why(*client);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

TEST_F(HexMapRoadE2ETest, StopsAreWalkedByHexDistanceAndATreasureTurnsPlainAfterItsBurst)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    showBoard(*client);
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    const auto board = readyBoard(*client);
    const quest::HexPoint commonBox{-3, 10};

    // Two hexes away: 0.6 s, however many pieces lie between.
    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    ASSERT_TRUE(client->waitUntil([&] { return board->walker()->isWalking(); }));
    // A hex takes 0.3 s, so two take 0.6 s or 36 frames. This stops at 33, three frames short of
    // the box, and the next 4 frames carry the count to 37, just past it.
    steps(*client, 2 * FPS * 3 / 10 - 3);
    EXPECT_TRUE(board->walker()->isWalking());
    EXPECT_EQ(board->statusUI()->numTreasureBoxCommon(), 0);
    steps(*client, 4);
    EXPECT_EQ(board->statusUI()->numTreasureBoxCommon(), 1);
    EXPECT_EQ(board->effectLayer()->numChildren(), 1U) << "the burst plays on the box";
    EXPECT_EQ(board->typeGrid().getValue(commonBox), &quest::HexType::TREASURE_COMMON);
    // The pause of 0.05 s is 3 frames, so these 4 outlast it.
    steps(*client, 4);
    EXPECT_TRUE(board->walker()->isWalking()) << "the walk goes on 0.05 s after the box";
    // 36 more frames bring the count to about 77. The first box turns plain at about 72 (36 + 36),
    // and the R box is reached at about 75 (36 + 3 + 36).
    steps(*client, FPS * 6 / 10);
    EXPECT_EQ(board->typeGrid().getValue(commonBox), &quest::HexType::BLANK) << "0.6 s after the pick-up";
    EXPECT_EQ(board->statusUI()->numTreasureBoxR(), 1) << "the R box two hexes on, 0.65 s after the first";
    EXPECT_EQ(board->effectLayer()->numChildren(), 1U) << "only the R box's burst plays";

    // Leaving mid-walk runs nothing of the left board.
    ASSERT_TRUE(board->walker()->isWalking());
    client->frame()->screenNavigator().showScreen(quest::Quest::SCREEN_NAME);
    ASSERT_TRUE(client->waitUntil([&] { return board->disposed(); })) << why(*client);
    // 300 frames leave time for steps of the walk or ends of bursts that were still pending to run
    // and show up as errors.
    steps(*client, 5 * FPS);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

TEST_F(HexMapRoadE2ETest, BackFromABattleThePageOfTheBattleShowsAndAPassageTurnsToTheNextPage)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);

    showBoard(*client, HexMapScreenParam::PHASE_BATTLE, THREE_PAGE_BOARD, 3, {-3, 8});
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    const auto third = readyBoard(*client);
    EXPECT_EQ(std::pair(third->currentPageNum(), third->currentHex()), std::pair(3, quest::HexPoint{-3, 8}));
    // The score in the record counts no SR box, so the plain hex follows from the avatar's place
    // further along the route.
    EXPECT_EQ(third->typeGrid().getValue({-3, 10}), &quest::HexType::BLANK) << "the SR box was picked up";
    EXPECT_EQ(std::tuple(third->statusUI()->numGolds(), third->statusUI()->numTreasureBoxCommon(),
                         third->statusUI()->numTreasureBoxHR()),
              std::tuple(30, 2, 1));
    // The board is left before the next one is shown. Otherwise readyBoard could answer at once
    // with the page 3 board, which is still settled and waiting for a tap.
    client->frame()->screenNavigator().showScreen("home");
    ASSERT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "home"; }));

    showBoard(*client, HexMapScreenParam::PHASE_BATTLE, THREE_PAGE_BOARD, 1, {-3, 10});
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    const auto first = readyBoard(*client);
    EXPECT_EQ(first->currentHex(), (quest::HexPoint{-3, 10}));
    // One tap covers the walk to the passage and the turn of the page; no second one is given
    // before page 2 shows.
    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    ASSERT_TRUE(client->waitUntil([&] { return first->currentPageNum() == 2; })) << why(*client);
    EXPECT_EQ(first->currentHex(), quest::HexMapBase::START_HEX);
    EXPECT_EQ(std::pair(first->walker()->x(), first->walker()->y()), std::pair(372.0F, 965.0F));
    EXPECT_EQ(first->typeGrid().getValue({-1, 8}), &quest::HexType::ENEMY) << "page 2 is drawn";
    EXPECT_TRUE(first->wait4Touch());
    // Two seconds without input: a walk that went on by itself would have left the start hex by
    // then.
    steps(*client, 2 * FPS);
    EXPECT_EQ(first->currentHex(), quest::HexMapBase::START_HEX) << "the new page waits for a tap";
    EXPECT_TRUE(client->errors().empty()) << why(*client);

    // A board name that leaves the board folder is no board.
    client->frame()->screenNavigator().showScreen("home");
    ASSERT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "home"; }));
    // The board's loads may end at once, inside the test's own call.
    std::string message;
    // The refusal can arrive in two ways: thrown out of showBoard, or caught by the frame loop and
    // listed in errors(). The list was empty just before, so its front is this error. Either way
    // the text ends up in message.
    try {
        showBoard(*client, HexMapScreenParam::PHASE_INIT, "../q_map_xml/q_001_01");
        ASSERT_TRUE(client->waitUntil([&] { return !client->errors().empty(); })) << why(*client);
        message = client->errors().front();
    } catch (const std::exception& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("No hex map XML"), std::string::npos) << why(*client);
}

} // namespace
} // namespace vesk
