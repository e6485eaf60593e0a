// The party's order on the quest screen, as a player taps it: the top menu's party button, the five
// walkers of the devserver's party, a member's panel, the swap dialog and a swap the devserver
// confirms and keeps, closing back to the top menu, a new visit that asks the devserver again, and
// the area map's new marks on the areas she has not asked about.

#include "e2e/road/RoadTest.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/Formation.hpp"
#include "vesk/quest/display/FormationBalloon.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using Ids = std::vector<int>;

// Two areas the sample map shows and the devserver opens from the start.
constexpr int FOREST_AREA = 1;
constexpr int TOWER_AREA = 4;

class FormationRoadE2ETest : public e2e::RoadTest {
protected:
    FormationRoadE2ETest() : RoadTest("formation_road") {}

    [[nodiscard]] static std::shared_ptr<quest::Quest> questScreen(const e2e::HeadlessClient& client)
    {
        return client.settledScreenId() == quest::Quest::SCREEN_NAME
                   ? std::dynamic_pointer_cast<quest::Quest>(client.frame()->screenNavigator().activeScreen())
                   : nullptr;
    }
    // The quest screen shown by its id, as a footer tap would, settled on its top menu.
    static std::shared_ptr<quest::Quest> enterQuest(e2e::HeadlessClient& client)
    {
        client.frame()->screenNavigator().showScreen(quest::Quest::SCREEN_NAME);
        std::shared_ptr<quest::Quest> screen;
        client.waitUntil([&] {
            screen = questScreen(client);
            return screen && screen->topMenu() && screen->topMenu()->opened();
        });
        return screen;
    }
    // Taps the party button until the view shows five walkers.
    static std::shared_ptr<quest::Formation> openFormation(e2e::HeadlessClient& client, quest::Quest& screen)
    {
        const bool shown = tapUntil(client, quest::QuestTopMenu::FORMATION_BUTTON, [&] {
            const auto view = screen.formation();
            return view && std::all_of(view->walkers().begin(), view->walkers().end(),
                                       [](const auto& walker) { return walker != nullptr; });
        });
        return shown ? screen.formation() : nullptr;
    }
    // The view's openings run over their first frames: the shots wait for them.
    static void settle(e2e::HeadlessClient& client)
    {
        for (int frame = 0; frame < 30; ++frame) {
            client.step();
        }
    }
    static Ids walkerIds(const quest::Formation& view)
    {
        Ids ids;
        for (const auto& walker : view.walkers()) {
            ids.push_back(walker ? walker->id() : 0);
        }
        return ids;
    }
    static Ids hubIds()
    {
        Ids ids;
        if (const auto hub = Vesk::charFormation()) {
            for (const auto& member : *hub) {
                ids.push_back(static_cast<int>(member->charId));
            }
        }
        return ids;
    }
};

TEST_F(FormationRoadE2ETest, APlayerSwapsTheLeaderWithTheFourthAndTheOrderStaysOnTheServer)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);
    Vesk::completeTutorial(quest::Quest::TUTORIAL_FLAG);
    const auto screen = enterQuest(*client);
    ASSERT_TRUE(screen) << why(*client);

    const auto view = openFormation(*client, *screen);
    ASSERT_TRUE(view) << why(*client);
    EXPECT_FALSE(screen->topMenu());
    EXPECT_EQ(client->frame()->currentMarqueePositionId(), quest::Quest::FORMATION_MARQUEE);
    EXPECT_EQ(walkerIds(*view), (Ids{1, 2, 3, 4, 5}));
    for (int id = 1; id <= 5; ++id) {
        EXPECT_TRUE(common::ClothedAvatarCache::instance().hasKey(id)) << "composed and cached: " << id;
    }
    EXPECT_EQ(view->totalHp(), 750u) << "five starters of 150";
    for (const auto& level : view->levelTexts()) {
        ASSERT_TRUE(level) << "each slot has its badge";
        EXPECT_EQ(level->text(), "1");
    }
    settle(*client);
    client->saveSnapshot(shot("formation"));

    // The leader's panel, then the swap dialog with one button per slot.
    client->tapOn(*view->walkers()[0]);
    ASSERT_TRUE(client->waitUntil([&] { return view->selectedCharId() == 1; })) << why(*client);
    settle(*client);
    client->saveSnapshot(shot("panel"));
    ASSERT_TRUE(tapUntil(*client, quest::Formation::SHIFT_BUTTON, [&] {
        return view->swapButtons().size() == 5;
    })) << why(*client);
    client->saveSnapshot(shot("swap_dialog"));
    const auto fourth = view->swapButtons()[3];
    client->tapOn(*fourth);
    ASSERT_TRUE(client->waitUntil([&] { return hubIds() == Ids{4, 2, 3, 1, 5}; })) << why(*client);
    EXPECT_EQ(server().game().requestCount(data::CmdCharacterChange::CMD), 1);
    const auto request = std::dynamic_pointer_cast<const data::CmdCharacterChange>(
        server().game().lastRequest(data::CmdCharacterChange::CMD));
    ASSERT_TRUE(request);
    EXPECT_EQ(std::pair(request->startCharacterId, request->endCharacterId), std::pair(1u, 4u));
    EXPECT_EQ(Vesk::leaderCharId, 4);
    EXPECT_EQ(walkerIds(*view), (Ids{4, 2, 3, 1, 5}));
    EXPECT_EQ(view->totalHp(), 750u);
    ASSERT_TRUE(view->balloon()->message());
    EXPECT_EQ(view->balloon()->message()->text(), "先頭はまかせて！");
    ASSERT_TRUE(client->waitUntil([&] { return !view->voiceLayers().empty(); }));
    client->waitUntil([&] { return view->balloon()->message()->visible(); });
    settle(*client);
    client->saveSnapshot(shot("swapped"));
    EXPECT_EQ(onServer([&] { return server().party().party(1); }),
              (std::vector<std::int64_t>{4, 2, 3, 1, 5}));

    // Closing brings the top menu back; a new visit reads the order from the server again.
    ASSERT_TRUE(tapUntil(*client, quest::Formation::CLOSE_BUTTON, [&] { return !screen->formation(); }))
        << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return screen->topMenu() != nullptr; }));
    EXPECT_EQ(client->frame()->currentMarqueePositionId(), quest::Quest::TOP_MENU_MARQUEE);
    Vesk::setCharFormation(std::nullopt);
    client->frame()->screenNavigator().showScreen("home");
    ASSERT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "home"; })) << why(*client);
    const auto again = enterQuest(*client);
    ASSERT_TRUE(again) << why(*client);
    const auto reopened = openFormation(*client, *again);
    ASSERT_TRUE(reopened) << why(*client);
    EXPECT_EQ(walkerIds(*reopened), (Ids{4, 2, 3, 1, 5}));
    EXPECT_GE(server().game().requestCount(data::CmdGetCharacterList::CMD), 2);

    // Back on the top menu, the area map marks the areas she has not asked about yet.
    ASSERT_TRUE(tapUntil(*client, quest::Formation::CLOSE_BUTTON, [&] { return !again->formation(); }))
        << why(*client);
    ASSERT_TRUE(tapUntil(*client, quest::QuestTopMenu::AREA_MAP_BUTTON, [&] {
        return again->areaMap() && again->areaMap()->opened();
    })) << why(*client);
    for (const int area : {FOREST_AREA, TOWER_AREA}) {
        EXPECT_TRUE(again->areaMap()->hasNewMark(area)) << "area " << area;
    }
    settle(*client);
    client->saveSnapshot(shot("area_map_new_marks"));
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

} // namespace
} // namespace vesk
