// The departure on the road, as a new player taps it from the footer's quest button: the area's
// quest list, the assist page, the help items and the final check, each page named on the bar with
// its marquee, and the ways back; then Go, the fade, the dressed avatars (the assist's first, then
// only the members not cached) and the board of the run the devserver opened, with her stamina and
// gold charged once. The walk meets the battle stand-in and the goal; back on the quest area a
// second quest is retired from the board's stop menu and its run is closed.

#include "e2e/road/RoadTest.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/ChainBattleTutorial.hpp"
#include "vesk/quest/display/AssistList.hpp"
#include "vesk/quest/display/AssistSelector.hpp"
#include "vesk/quest/display/QuestDetailFinalView.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestSelectButton.hpp"
#include "vesk/quest/display/QuestSelector.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/quest/hexmap/HexMapStatus.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/display/Quad.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/ListItemRenderer.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vesk {
namespace {

using screenparam::HexMapScreenParam;

constexpr int FOREST_AREA = 1;
constexpr const char* FOREST_NAME = "はじまりの森";
constexpr std::int64_t FOREST_ENTRY_QUEST = 101;
constexpr const char* FOREST_ENTRY_TITLE = "森の入口";
constexpr std::int64_t FOREST_ENTRY_STAMINA = 3;
// Two help items and their price on the devserver.
const std::vector<std::string> TWO_ITEMS{"quest_item_att_up", "quest_item_tim_plus"};
constexpr std::int64_t TWO_ITEMS_PRICE = 300 + 300;
constexpr const char* BAR_BACK = "quest_back_btn_2";

class DepartureRoadE2ETest : public e2e::RoadTest {
protected:
    DepartureRoadE2ETest() : RoadTest("departure_road") {}

    template <typename Screen>
    [[nodiscard]] static std::shared_ptr<Screen> active(const e2e::HeadlessClient& client)
    {
        return std::dynamic_pointer_cast<Screen>(client.frame()->screenNavigator().activeScreen());
    }
    template <typename Shown>
    [[nodiscard]] static std::shared_ptr<Shown> popUp(const e2e::HeadlessClient& client)
    {
        for (const auto& child : client.popUps().root()->children()) {
            if (auto shown = std::dynamic_pointer_cast<Shown>(child)) {
                return shown;
            }
        }
        return nullptr;
    }
    [[nodiscard]] std::int64_t requests(int cmd) { return server().game().requestCount(cmd); }
    [[nodiscard]] static std::uint32_t marquee(const e2e::HeadlessClient& client)
    {
        return client.frame()->currentMarqueePositionId();
    }
    [[nodiscard]] static std::string sectionText(const quest::QuestDetailMenu& wizard)
    {
        const auto& label = wizard.sectionLabel();
        return label && label->visible() ? label->text() : std::string();
    }
};

TEST_F(DepartureRoadE2ETest, TheWizardNamesEachPageAndItsWaysBackLeadToTheAssistsTheListAndTheMap)
{
    // The devserver's stores are read and written while no client talks to it.
    seedAssistPlayer();
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    const auto screen = reachQuestTopMenu(*client);
    ASSERT_TRUE(screen) << why(*client);

    // The pages as the helper opens them; at the final check the player goes back.
    std::shared_ptr<quest::QuestDetailMenu> wizard;
    bool checkedAll = false;
    const auto atPage = [&](const std::string& page) {
        wizard = screen->areaMap()->detailMenu();
        client->saveSnapshot(shot("page_" + page));
        if (page == "list") {
            EXPECT_EQ(marquee(*client), 26u);
            EXPECT_TRUE(wizard->areaLabel()->visible());
            EXPECT_EQ(wizard->areaLabel()->text(), FOREST_NAME);
            EXPECT_EQ(wizard->questSelector()->counter()->text(), "1/2");
            EXPECT_FALSE(wizard->shade()->visible());
        } else if (page == "assist") {
            EXPECT_EQ(marquee(*client), 27u);
            EXPECT_EQ(sectionText(*wizard), "アシスト選択");
            EXPECT_EQ(wizard->areaLabel()->text(), FOREST_ENTRY_TITLE);
            EXPECT_TRUE(wizard->shade()->visible());
            EXPECT_EQ(requests(data::CmdGetAssistList::CMD), 1);
        } else if (page == "items") {
            EXPECT_EQ(marquee(*client), 28u);
            EXPECT_EQ(sectionText(*wizard), "お助けアイテム選択");
            EXPECT_EQ(wizard->finalView()->priceFields().size(), 13u) << "twelve prices and the total";
            EXPECT_EQ(requests(data::CmdGetSupportItemList::CMD), 1);
        } else if (page == "final") {
            EXPECT_EQ(marquee(*client), 29u);
            EXPECT_EQ(sectionText(*wizard), "最終確認");
            EXPECT_EQ(wizard->finalView()->selectedItems(), (std::vector<std::int32_t>{41, 42}));
            checkedAll = true;
            // Back from the final check: the list on its page, enabled, without the shade.
            EXPECT_TRUE(tapUntil(*client, quest::QuestDetailFinalView::FINAL_BACK_BUTTON, [&] {
                return !wizard->finalView()->visible();
            })) << why(*client);
            return false;
        }
        return true;
    };
    EXPECT_FALSE(departToTheBoard(*client, FOREST_AREA, 0, TWO_ITEMS, atPage)) << "the check went back";
    ASSERT_TRUE(checkedAll) << why(*client);
    EXPECT_EQ(requests(data::CmdStartQuest::CMD), 0);
    EXPECT_TRUE(wizard->questSelector()->slotsEnabled());
    EXPECT_FALSE(wizard->shade()->visible());
    EXPECT_EQ(wizard->questSelector()->currentPage(), 1u);
    EXPECT_EQ(marquee(*client), 26u);
    client->saveSnapshot(shot("back_to_list"));

    // Back from the help items: the assist page asks for its players again.
    const auto map = screen->areaMap();
    ASSERT_TRUE(tapUntil(*client, quest::QuestSelector::SLOTS[1], [&] {
        return !wizard->questSelector()->slotsEnabled();
    })) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] {
        const auto& list = wizard->assistSelector()->list();
        return sectionText(*wizard) == "アシスト選択" && list && !list->activeRenderers().empty();
    })) << why(*client);
    EXPECT_EQ(requests(data::CmdGetAssistList::CMD), 2);
    ASSERT_TRUE(tapOnUntil(
        *client,
        [&]() -> engine::DisplayObject* {
            return wizard->assistSelector()->list()->activeRenderers().front().get();
        },
        [&] { return wizard->finalView()->visible(); }))
        << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return !wizard->finalView()->priceFields().empty(); }))
        << why(*client);
    EXPECT_EQ(requests(data::CmdGetSupportItemList::CMD), 1) << "the prices are kept for the map's life";
    ASSERT_TRUE(tapUntil(*client, quest::QuestDetailFinalView::ITEM_BACK_BUTTON, [&] {
        return requests(data::CmdGetAssistList::CMD) == 3;
    })) << why(*client);
    EXPECT_EQ(sectionText(*wizard), "");
    ASSERT_TRUE(client->waitUntil([&] { return sectionText(*wizard) == "アシスト選択"; })) << why(*client);

    // The bar's back closes the wizard and zooms the map out.
    ASSERT_TRUE(tapUntil(*client, BAR_BACK, [&] { return !wizard->visible(); })) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] {
        return !map->zoomRunning() && map->canvas()->scaleX() == quest::AreaMap::DEFAULT_MAP_SCALE;
    })) << why(*client);
    EXPECT_FALSE(map->selectedArea());
    EXPECT_EQ(marquee(*client), 25u);
    wizard->hide();
    EXPECT_FALSE(wizard->visible()) << "a hidden wizard stays hidden";
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

TEST_F(DepartureRoadE2ETest, GoStartsTheRunAndTheBoardShowsItThroughTheGoalAndASecondRunIsRetired)
{
    // The devserver's stores are read and written while no client talks to it.
    seedAssistPlayer();
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    // The board's side of the battle's hand-over, with the battle's stand-in.
    client->useStandIn("battle");
    client->useStandIn("win");
    const auto screen = reachQuestTopMenu(*client);
    ASSERT_TRUE(screen) << why(*client);
    ASSERT_TRUE(Vesk::currentStatus);
    const auto before = *Vesk::currentStatus;
    ASSERT_GE(before.golds, TWO_ITEMS_PRICE) << "a new player affords two items";

    // Go: the fade, then the avatars one by one, the assist's first.
    std::vector<int> building;
    std::string processId;
    const auto atFinal = [&](const std::shared_ptr<quest::Quest>& on) {
        return [&client, &building, &processId, on](const std::string& page) {
            if (page != "final") {
                return true;
            }
            const auto& view = on->areaMap()->detailMenu()->finalView();
            // The list as the departure first shows it, looked at every frame from the tap on.
            const auto watch = [&] {
                if (building.empty()) {
                    building = on->avatarsToBuild();
                    processId = on->departure() ? on->departure()->processId : "";
                }
            };
            // Go once: the started quest takes the final check's fields away.
            const bool started = tapUntil(*client, quest::QuestDetailFinalView::GO_BUTTON, [&] {
                watch();
                return !view->finalField(quest::QuestDetailFinalView::STAMINA_FIELD);
            });
            const bool departing = started && client->waitUntil([&] {
                watch();
                return !building.empty();
            });
            EXPECT_TRUE(departing) << why(*client);
            return departing;
        };
    };
    const auto atPage = atFinal(screen);
    ASSERT_TRUE(departToTheBoard(*client, FOREST_AREA, 0, TWO_ITEMS, atPage)) << why(*client);
    // The assist first, then the members the cache lacks from the end of the party; members that
    // the quest screen's own views dressed earlier are not built again.
    ASSERT_FALSE(building.empty());
    EXPECT_EQ(building.front(), 100);
    const std::vector<int> members(building.begin() + 1, building.end());
    EXPECT_TRUE(std::is_sorted(members.begin(), members.end(), std::greater<>()))
        << ::testing::PrintToString(building);
    EXPECT_TRUE(std::all_of(members.begin(), members.end(), [](int id) { return id >= 1 && id <= 5; }));
    auto& cache = common::ClothedAvatarCache::instance();
    for (const int key : {100, 1, 2, 3, 4, 5}) {
        EXPECT_TRUE(cache.getProject(key)) << key;
    }
    EXPECT_TRUE(screen->disposed());
    EXPECT_EQ(requests(data::CmdStartQuest::CMD), 1);
    ASSERT_TRUE(client->waitUntil([&] {
        return Vesk::currentStatus && Vesk::currentStatus->golds == before.golds - TWO_ITEMS_PRICE &&
               Vesk::currentStatus->stamina == before.stamina - FOREST_ENTRY_STAMINA;
    })) << "the header shows the charged gold and stamina";
    const auto board = readyBoard(*client);
    client->saveSnapshot(shot("board"));

    // The walk meets the battle: its record carries the run, the party's full hp and the area.
    ASSERT_TRUE(tapBoardUntil(*client, [&] { return board->isBattleStarted(); })) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] {
        if (client->settledScreenId() == "battle") {
            return true;
        }
        if (const auto tutorial = popUp<quest::ChainBattleTutorial>(*client);
            tutorial && tutorial->nextButton()) {
            client->tapOn(*tutorial->nextButton());
        }
        return false;
    })) << why(*client);
    const auto toBattle = placeholderRecord(*client);
    EXPECT_EQ(toBattle->processId, processId);
    ASSERT_TRUE(toBattle);
    ASSERT_TRUE(toBattle->battleData && toBattle->battleData->party);
    EXPECT_EQ(toBattle->hp, toBattle->battleData->party->maxHp);
    EXPECT_GT(toBattle->hp, 0);
    EXPECT_EQ(std::tuple(toBattle->areaId, toBattle->xmlName, toBattle->bgImgName),
              std::tuple(std::uint32_t{FOREST_AREA}, std::string("q_001_01"), std::string("bg_area_01")));
    ASSERT_TRUE(toBattle->assist);

    // A won battle brings the board back; the goal hands over to the result.
    ASSERT_TRUE(leavePlaceholder(*client, "close", quest::HexMap::SCREEN_NAME)) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return readyBoard(*client) != nullptr; })) << why(*client);
    const bool won = tapBoardUntil(
        *client, [&] { return client->settledScreenId() == "win" || client->networkErrorShown(); });
    std::string sent;
    for (const auto& connection : server().game().requestLog()) {
        for (const int command : connection.commands) {
            sent += std::to_string(command) + " ";
        }
        sent += "| ";
    }
    ASSERT_TRUE(won && !client->networkErrorShown())
        << why(*client) << client->settledScreenId() << ": " << sent;
    ASSERT_TRUE(placeholderRecord(*client));
    EXPECT_EQ(placeholderRecord(*client)->processId, toBattle->processId);

    // The result's hand-over, as the win screen leaves it: the quest screen zooms into the area.
    const auto infoBefore = requests(data::CmdGetPlayerInfo::CMD);
    client->frame()->screenArgs()->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>(
        screenparam::ScreenJumpParam::buildForQuestArea(FOREST_AREA, "win"));
    ASSERT_TRUE(leavePlaceholder(*client, "close", quest::Quest::SCREEN_NAME)) << why(*client);
    const auto again = questScreen(*client);
    ASSERT_TRUE(again);
    ASSERT_TRUE(client->waitUntil([&] { return again->areaMap() && again->areaMap()->selectedArea(); }))
        << why(*client);
    EXPECT_EQ(again->areaMap()->selectedArea(), FOREST_AREA);
    EXPECT_FALSE(again->topMenu());
    EXPECT_EQ(requests(data::CmdGetPlayerInfo::CMD), infoBefore + 1);

    // A second quest: only the assist is built again.
    building.clear();
    const auto firstRun = processId;
    ASSERT_TRUE(departToTheBoard(*client, FOREST_AREA, 0, {}, atFinal(again))) << why(*client);
    EXPECT_EQ(building, std::vector<int>{100});
    const auto second = readyBoard(*client);
    ASSERT_TRUE(second);

    // Retired from the stop menu: the run is closed on the devserver.
    ASSERT_TRUE(retireFromTheStopMenu(*client, *second)) << why(*client);
    EXPECT_EQ(requests(data::CmdStartQuest::CMD), 2);
    EXPECT_TRUE(client->errors().empty()) << why(*client);

    // The devserver's runs, read once the client has gone.
    client.reset();
    const auto run = onServer([&] { return server().quests().find(firstRun); });
    ASSERT_TRUE(run) << firstRun;
    EXPECT_EQ(std::tuple(run->questId, run->areaId),
              std::tuple(FOREST_ENTRY_QUEST, std::int64_t{FOREST_AREA}));
    EXPECT_FALSE(run->open) << "the second run closed the first";
    const auto retired = onServer([&] { return server().quests().find(processId); });
    ASSERT_TRUE(retired) << processId;
    EXPECT_EQ(std::tuple(retired->open, retired->questStatus), std::tuple(false, std::int64_t{2}));
}

TEST_F(DepartureRoadE2ETest, LeavingMidFadeOrMidBuildRunsNothingOfTheLeftScreen)
{
    // The devserver's stores are read and written while no client talks to it.
    seedAssistPlayer();
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    auto screen = reachQuestTopMenu(*client);
    ASSERT_TRUE(screen) << why(*client);
    const auto leaveAt = [&](const std::function<bool(quest::Quest&)>& moment) {
        return [&client, &screen, moment](const std::string& page) {
            if (page != "final") {
                return true;
            }
            const auto& view = screen->areaMap()->detailMenu()->finalView();
            EXPECT_TRUE(tapUntil(*client, quest::QuestDetailFinalView::GO_BUTTON, [&] {
                return !view->finalField(quest::QuestDetailFinalView::STAMINA_FIELD);
            })) << why(*client);
            EXPECT_TRUE(client->waitUntil([&] { return moment(*screen); })) << why(*client);
            client->frame()->screenNavigator().showScreen("home");
            return false;
        };
    };
    const auto settleHome = [&] {
        EXPECT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "home"; })) << why(*client);
        EXPECT_TRUE(screen->disposed());
        for (int frame = 0; frame < 300; ++frame) {
            client->step();
        }
        EXPECT_EQ(client->settledScreenId(), "home") << "the left screen hands nothing on";
    };

    // Mid-fade: the stage is still going black.
    EXPECT_FALSE(departToTheBoard(*client, FOREST_AREA, 0, {},
                                  leaveAt([](quest::Quest& on) { return on.areaMap() != nullptr; })));
    settleHome();

    // Mid-build: the avatars are being dressed.
    // One tap: each tap of the footer makes the screen anew.
    ASSERT_TRUE(tapUntil(*client, "sm_under_quest_off_btn", [&] {
        return active<quest::Quest>(*client) != nullptr;
    })) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] {
        screen = questScreen(*client);
        return screen && screen->topMenu() && screen->topMenu()->opened();
    })) << why(*client);
    EXPECT_FALSE(departToTheBoard(*client, FOREST_AREA, 0, {},
                                  leaveAt([](quest::Quest& on) { return !on.avatarsToBuild().empty(); })));
    settleHome();
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

} // namespace
} // namespace vesk
