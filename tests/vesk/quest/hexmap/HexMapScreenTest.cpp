// The board screen in the running client against the devserver, stepped frame by frame: the stop
// menu's cancel and volume panel pause the walk and resume it; the walk on the last page ends for
// good with only the stop menu acting; the battle resources the board holds go on with the goal's
// record, or are released once when the board is left with its menu open, which goes with it and
// leaves nothing running.

#include "vesk/quest/QuestScreenTest.hpp"

#include "support/ChainBattleData.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/common/display/dialog/SoundSlider.hpp"
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"
#include "vesk/common/display/dialog/VolumeSettingDialog.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/model/data/Setting.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/quest/hexmap/HexMapStatus.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "native/nativeutil/ZContainer.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vesk {
namespace {

using quest::HexPoint;
using screenparam::HexMapScreenParam;

constexpr std::uint32_t FOREST_AREA = 1;
constexpr std::int64_t FOREST_ENTRY_QUEST = 101;
// The one-page sample board: start, a path piece, the common box two hexes up, then the R box,
// the enemy at (-1, 7), the HR box, the SR box and the goal.
constexpr const char* ONE_PAGE_BOARD = "q_001_01";
const HexPoint COMMON_BOX{-3, 10};
const HexPoint ENEMY_HEX{-1, 7};
// Two pages, each route ending on a page passage: the last page's passage ends the walk.
constexpr const char* DEAD_END_BOARD = "q_dead_end";
constexpr const char* DEAD_END_XML = R"(<hexMap width="5" height="14"><maps>
  <map page="1"><hexes>
    <hex x="-3" y="12" type="1"/><hex x="-3" y="11" type="2"/><hex x="-3" y="10" type="14"/>
  </hexes></map>
  <map page="2"><hexes>
    <hex x="-3" y="12" type="1"/><hex x="-3" y="11" type="2"/><hex x="-3" y="10" type="8"/>
    <hex x="-3" y="9" type="2"/><hex x="-3" y="8" type="14"/>
  </hexes></map>
</maps></hexMap>)";
constexpr int FPS = 60;

class CountingBundle final : public model::ITimelineBundle {
public:
    void dispose() override { ++disposals; }
    int disposals = 0;
};

class HexMapScreenTest : public quest::testing::QuestScreenTest {
protected:
    HexMapScreenTest() : QuestScreenTest("hex_map_screen") {}

    [[nodiscard]] static std::shared_ptr<quest::HexMap> readyBoard(const e2e::HeadlessClient& client)
    {
        const auto board =
            client.settledScreenId() == quest::HexMap::SCREEN_NAME ? active<quest::HexMap>(client) : nullptr;
        return board && board->walker() && board->walker()->visible() && board->wait4Touch() ? board
                                                                                             : nullptr;
    }
    [[nodiscard]] static engine::Point walkerAt(const quest::HexMap& board)
    {
        return {board.walker()->x(), board.walker()->y()};
    }

    // A run seeded for the signed-up player, its record in the slot and the board shown once ready.
    std::shared_ptr<quest::HexMap> showBoard(e2e::HeadlessClient& client, const char* board, int phase = 0,
                                             HexPoint hex = {-1, -1},
                                             std::shared_ptr<model::ChainBattleParam> held = nullptr)
    {
        const auto player = onServer([&] { return server().players().find(1); });
        if (!player) {
            ADD_FAILURE() << "no player signed up";
            return nullptr;
        }
        // The whole quest's battle data as a start reply carries it.
        const auto battle = vesk::testing::battleData();
        const auto processId = onServer(
            [&] { return server().quests().start(player->id, FOREST_ENTRY_QUEST, FOREST_AREA, *battle, 0); });
        auto record = std::make_shared<HexMapScreenParam>(phase, processId, FOREST_AREA, board, "bg_area_01",
                                                          1, hex.q, hex.r, battle, nullptr, nullptr, nullptr);
        if (phase == HexMapScreenParam::PHASE_BATTLE) {
            record->score = std::make_shared<model::QuestScore>(0, 1, 1, 0, 0);
        }
        record->chainBattleParam = std::move(held);
        client.frame()->screenArgs()->nextScreenParameter = record;
        client.frame()->screenNavigator().showScreen(quest::HexMap::SCREEN_NAME);
        std::shared_ptr<quest::HexMap> ready;
        EXPECT_TRUE(client.waitUntil([&] { return (ready = readyBoard(client)) != nullptr; })) << why(client);
        return ready;
    }
    // Taps the stop button until the menu shows; the menu.
    static std::shared_ptr<common::ButtonGroupDialog> openMenu(e2e::HeadlessClient& client,
                                                               const quest::HexMap& board)
    {
        client.tapOn(*board.statusUI()->stopButton());
        std::shared_ptr<common::ButtonGroupDialog> menu;
        EXPECT_TRUE(client.waitUntil([&] {
            return (menu = popUp<common::ButtonGroupDialog>(client)) != nullptr;
        })) << why(client);
        return menu;
    }
    // Taps the menu's button of that label until the menu has gone.
    static bool choose(e2e::HeadlessClient& client, const common::ButtonGroupDialog& menu,
                       const std::string& label)
    {
        std::shared_ptr<engine::Button> button;
        for (const auto& child : menu.content() ? menu.content()->children()
                                                : std::vector<std::shared_ptr<engine::DisplayObject>>{}) {
            if (const auto found = std::dynamic_pointer_cast<engine::Button>(child);
                found && found->label() == label) {
                button = found;
            }
        }
        if (!button) {
            ADD_FAILURE() << "no " << label;
            return false;
        }
        int frames = 0;
        return client.waitUntil([&] {
            if (!popUp<common::ButtonGroupDialog>(client)) {
                return true;
            }
            if (frames++ % 10 == 0) {
                client.tapOn(*button);
            }
            return false;
        });
    }
    // Taps the board every few frames until the condition holds.
    static bool tapBoardUntil(e2e::HeadlessClient& client, const std::function<bool()>& done)
    {
        int frames = 0;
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
    // The board file written to the resource folder as the packs would hold it.
    static void writeBoard(const e2e::HeadlessClient& client, const std::string& name, const std::string& xml)
    {
        const auto dir = client.resourceDirectory() / "quest" / "q_map_xml";
        std::filesystem::create_directories(dir);
        const auto bytes = native::ZContainer::write(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        std::ofstream(dir / (name + ".xmlz"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(HexMapScreenTest, TheStopMenuPausesTheWalkAndItsCancelAndItsVolumePanelResumeIt)
{
    const auto client = enterGame();
    const auto board = showBoard(*client, ONE_PAGE_BOARD);
    ASSERT_TRUE(board);

    // Stopped a few frames into the walk to the common box, two hexes (0.6 s) away.
    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    ASSERT_TRUE(client->waitUntil([&] { return board->walker()->isWalking(); }));
    steps(*client, 6);
    const auto menu = openMenu(*client, *board);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(board->isMenuOpened());
    const auto paused = walkerAt(*board);
    steps(*client, FPS);
    EXPECT_EQ(walkerAt(*board), paused) << "the walk holds while the menu is open";
    EXPECT_EQ(board->statusUI()->numTreasureBoxCommon(), 0);

    ASSERT_TRUE(choose(*client, *menu, quest::HexMap::CANCEL)) << why(*client);
    EXPECT_FALSE(board->isMenuOpened());
    ASSERT_TRUE(client->waitUntil([&] { return board->statusUI()->numTreasureBoxCommon() == 1; }));
    EXPECT_EQ(board->currentHex(), COMMON_BOX);

    // On the walk on to the R box the volume panel holds the walk until it has closed.
    ASSERT_TRUE(client->waitUntil([&] { return board->walker()->isWalking(); }));
    const auto again = openMenu(*client, *board);
    ASSERT_TRUE(again);
    ASSERT_TRUE(choose(*client, *again, quest::HexMap::VOLUME)) << why(*client);
    std::shared_ptr<common::VolumeSettingDialog> panel;
    ASSERT_TRUE(client->waitUntil([&] {
        panel = popUp<common::VolumeSettingDialog>(*client);
        return panel && panel->closeButton();
    })) << why(*client);
    EXPECT_TRUE(board->isMenuOpened());
    const auto held = walkerAt(*board);
    auto& music = *panel->slider(common::VolumeSettingDialog::Volume::Bgm);
    const auto thumb = music.thumb().boundsIn(nullptr);
    const auto track = music.boundsIn(nullptr);
    client->drag({thumb.x + thumb.width / 2, thumb.y + thumb.height / 2},
                 {track.x + track.width + 20, thumb.y + thumb.height / 2}, 6);
    steps(*client, 3);
    EXPECT_DOUBLE_EQ(common::SoundManager::instance().setting()->bgmVolume, 1.0) << "applied on release";
    EXPECT_EQ(walkerAt(*board), held);
    EXPECT_EQ(board->statusUI()->numTreasureBoxR(), 0);

    ASSERT_TRUE(client->waitUntil([&] {
        if (!popUp<common::VolumeSettingDialog>(*client)) {
            return true;
        }
        if (panel->closeButton()) {
            client->tapOn(*panel->closeButton());
        }
        return false;
    })) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return !board->isMenuOpened(); }));
    EXPECT_DOUBLE_EQ(Vesk::setting()->bgmVolume, 1.0) << "the player's setting keeps it";
    ASSERT_TRUE(client->waitUntil([&] { return board->statusUI()->numTreasureBoxR() == 1; })) << why(*client);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

TEST_F(HexMapScreenTest, OnTheLastPageTheWalkEndsForGoodAndOnlyTheStopMenuActs)
{
    const auto client = enterGame();
    writeBoard(*client, DEAD_END_BOARD, DEAD_END_XML);
    const auto board = showBoard(*client, DEAD_END_BOARD);
    ASSERT_TRUE(board);

    // The first page's passage turns the page; the second's, on the last page, is the end.
    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    ASSERT_TRUE(client->waitUntil([&] { return board->currentPageNum() == 2 && board->wait4Touch(); }))
        << why(*client);
    steps(*client, FPS);
    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    const HexPoint passage{-3, 8};
    ASSERT_TRUE(client->waitUntil([&] {
        return board->currentHex() == passage && !board->walker()->isWalking();
    })) << why(*client);
    EXPECT_EQ(board->statusUI()->numTreasureBoxR(), 1) << "the box on the way was picked up";
    const auto endedAt = walkerAt(*board);
    for (int tap = 0; tap < 3; ++tap) {
        client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
        steps(*client, FPS);
    }
    EXPECT_EQ(std::tuple(board->currentPageNum(), board->currentHex(), board->walker()->isWalking()),
              std::tuple(2, passage, false));
    EXPECT_EQ(walkerAt(*board), endedAt);
    EXPECT_EQ(client->settledScreenId(), quest::HexMap::SCREEN_NAME) << "nothing is handed on";

    const auto menu = openMenu(*client, *board);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(choose(*client, *menu, quest::HexMap::CANCEL)) << why(*client);
    EXPECT_FALSE(board->isMenuOpened());
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

TEST_F(HexMapScreenTest, HeldBattleResourcesGoOnWithTheGoalOrAreReleasedOnceWhenTheBoardIsLeftWithItsMenuOpen)
{
    const auto client = enterGame();
    client->useStandIn("win");

    // Back from a battle with its resources: the goal's record carries them on, unreleased.
    auto passed = std::make_shared<CountingBundle>();
    auto resources = std::make_shared<model::ChainBattleParam>();
    resources->timelineBundle = passed;
    auto board = showBoard(*client, ONE_PAGE_BOARD, HexMapScreenParam::PHASE_BATTLE, ENEMY_HEX, resources);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->chainBattleResource(), resources);
    ASSERT_TRUE(tapBoardUntil(*client, [&] { return client->settledScreenId() == quest::HexMap::WIN; }))
        << why(*client);
    const auto winScreen = active<placeholder::PlaceholderScreen>(*client);
    ASSERT_TRUE(winScreen);
    const auto* toWin = std::any_cast<std::shared_ptr<HexMapScreenParam>>(&winScreen->found());
    ASSERT_TRUE(toWin && *toWin);
    EXPECT_EQ((*toWin)->chainBattleParam, resources);
    EXPECT_TRUE(board->disposed());
    EXPECT_EQ(passed->disposals, 0) << "the record owns them now";

    // Held by a board left with its stop menu open mid-walk: released once, and nothing runs later.
    auto kept = std::make_shared<CountingBundle>();
    resources = std::make_shared<model::ChainBattleParam>();
    resources->timelineBundle = kept;
    board = showBoard(*client, ONE_PAGE_BOARD, HexMapScreenParam::PHASE_BATTLE, ENEMY_HEX, resources);
    ASSERT_TRUE(board);
    client->tap(e2e::CENTRE_X, e2e::CENTRE_Y);
    ASSERT_TRUE(client->waitUntil([&] { return board->walker()->isWalking(); }));
    const auto menu = openMenu(*client, *board);
    ASSERT_TRUE(menu);
    client->frame()->screenNavigator().showScreen("home");
    ASSERT_TRUE(client->waitUntil([&] { return board->disposed() && client->settledScreenId() == "home"; }))
        << why(*client);
    EXPECT_EQ(kept->disposals, 1);
    EXPECT_FALSE(board->chainBattleResource());
    steps(*client, 5 * FPS);
    EXPECT_FALSE(popUp<common::ButtonGroupDialog>(*client)) << "the menu went with the board";
    resources.reset();
    EXPECT_EQ(kept->disposals, 1);
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

} // namespace
} // namespace vesk
