// The road from a fresh install to the quest screen, as a player taps it: the prologue's end, the
// story list, the first chapter's end, the footer's quest button, the quest tutorial, the top menu's
// area-map button and an area icon, whose quests the devserver answers.

#include "e2e/road/RoadTest.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/quest/Quest.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestTopMenu.hpp"
#include "vesk/quest/display/QuestTutorial.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr const char* FOOTER_QUEST = "sm_under_quest_off_btn";
constexpr const char* FOOTER_HOME = "sm_under_home_off_btn";
// An area with quests that the sample map shows above its banner and the devserver lists.
constexpr int TOWER_AREA = 4;
// An area open from the start whose quests the road does not ask for.
constexpr int FOREST_AREA = 1;

class QuestRoadE2ETest : public e2e::RoadTest {
protected:
    QuestRoadE2ETest() : RoadTest("quest_road") {}

    template <typename Screen>
    [[nodiscard]] static std::shared_ptr<Screen> active(const e2e::HeadlessClient& client)
    {
        return std::dynamic_pointer_cast<Screen>(client.frame()->screenNavigator().activeScreen());
    }
    [[nodiscard]] static std::shared_ptr<quest::Quest> questScreen(const e2e::HeadlessClient& client)
    {
        return client.settledScreenId() == quest::Quest::SCREEN_NAME ? active<quest::Quest>(client) : nullptr;
    }
    [[nodiscard]] static std::shared_ptr<quest::QuestTutorial> tutorial(const e2e::HeadlessClient& client)
    {
        for (const auto& child : client.popUps().root()->children()) {
            if (auto shown = std::dynamic_pointer_cast<quest::QuestTutorial>(child)) {
                return shown;
            }
        }
        return nullptr;
    }
    // Taps the placeholder's leaving button until the screen has settled on the next one.
    static bool leavePlaceholder(e2e::HeadlessClient& client, const std::string& event,
                                 const std::string& next)
    {
        const auto from = active<placeholder::PlaceholderScreen>(client);
        if (!from) {
            ADD_FAILURE() << client.settledScreenId() << " is no placeholder";
            return false;
        }
        return tapOnUntil(
            client, [&] { return from->button(event).get(); },
            [&] {
                return client.settledScreenId() == next && active<engine::DisplayObject>(client) != from;
            });
    }
};

TEST_F(QuestRoadE2ETest, AFreshPlayerTapsFromTheFirstScreenToAnAreasQuests)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client);

    // The prologue's end, the story list, the first chapter and its end turn the footer on.
    ASSERT_TRUE(readStoryToEnd(*client)) << why(*client);
    ASSERT_TRUE(pickTheFirstStory(*client)) << why(*client);
    ASSERT_TRUE(readStoryToEnd(*client)) << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return client->frame()->uiFrame()->buttonsEnabled(); }));
    // The story menu's last pop-up leads home.
    std::vector<std::string> shown;
    ASSERT_TRUE(readThePopUps(*client, shown)) << why(*client);

    // One tap: each tap of the footer makes the screen anew.
    ASSERT_TRUE(tapUntil(*client, FOOTER_QUEST, [&] { return active<quest::Quest>(*client) != nullptr; }))
        << why(*client) << client->settledScreenId();
    ASSERT_TRUE(client->waitUntil([&] { return questScreen(*client) != nullptr; })) << why(*client);
    const auto screen = questScreen(*client);
    ASSERT_TRUE(client->waitUntil([&] { return screen->topMenu() && screen->topMenu()->opened(); }))
        << why(*client);
    EXPECT_EQ(common::SoundManager::instance().lastPlayBGM(), std::optional<std::string>("m_014_fade"));

    // The tutorial shows once over the first top menu; its flag is stored as it shows.
    const auto pages = tutorial(*client);
    ASSERT_TRUE(pages) << "the quest tutorial pops up";
    EXPECT_TRUE(Vesk::isTutorialCompleted(quest::Quest::TUTORIAL_FLAG));
    client->saveSnapshot(shot("tutorial"));
    ASSERT_TRUE(tapOnUntil(
        *client, [&] { return pages->nextButton().get(); }, [&] { return !tutorial(*client); }))
        << "the three pages are tapped through";
    client->saveSnapshot(shot("top_menu"));

    ASSERT_TRUE(tapUntil(*client, quest::QuestTopMenu::AREA_MAP_BUTTON, [&] {
        return screen->areaMap() && screen->areaMap()->opened();
    })) << why(*client);
    const auto map = screen->areaMap();
    EXPECT_FALSE(screen->topMenu());
    EXPECT_EQ(client->frame()->currentMarqueePositionId(), quest::Quest::AREA_MAP_MARQUEE);
    for (const int area : {FOREST_AREA, TOWER_AREA}) {
        EXPECT_TRUE(map->hasNewMark(area)) << "no area has been asked for its quests yet: " << area;
    }
    client->saveSnapshot(shot("area_map"));

    const auto icon = map->iconButton(TOWER_AREA);
    ASSERT_TRUE(icon) << "the tower's icon is shown";
    client->tapOn(*icon);
    ASSERT_TRUE(client->waitUntil([&] { return map->zoomRunning(); })) << why(*client);
    EXPECT_EQ(map->selectedArea(), TOWER_AREA);
    client->saveSnapshot(shot("zoom"));
    ASSERT_TRUE(client->waitUntil([&] {
        return server().game().requestCount(data::CmdGetQuestList::CMD) == 1 && map->detailMenu() &&
               map->detailMenu()->barShown();
    })) << why(*client);
    client->saveSnapshot(shot("quests_answered"));
    // The wizard's back zooms the map out again.
    ASSERT_TRUE(tapUntil(*client, quest::QuestDetailMenu::BACK_BUTTON, [&] {
        return !map->detailMenu()->visible() && !map->zoomRunning() && !map->selectedArea();
    })) << why(*client);
    EXPECT_FLOAT_EQ(map->canvas()->scaleX(), quest::AreaMap::DEFAULT_MAP_SCALE);
    EXPECT_EQ(server().game().requestCount(data::CmdTapBanner::CMD), 0) << "the tap reached the icon";
    EXPECT_TRUE(client->errors().empty()) << why(*client);

    // The footer's home leaves the screen and its sounds.
    ASSERT_TRUE(tapUntil(*client, FOOTER_HOME, [&] { return !active<quest::Quest>(*client); }))
        << why(*client);
    ASSERT_TRUE(client->waitUntil([&] { return client->settledScreenId() == "home"; })) << why(*client);
    EXPECT_TRUE(screen->disposed());
    EXPECT_FALSE(common::SoundManager::instance().hasSound(quest::Quest::BGM14));

    // The next visit shows the top menu without the tutorial.
    ASSERT_TRUE(tapUntil(*client, FOOTER_QUEST, [&] { return active<quest::Quest>(*client) != nullptr; }))
        << why(*client);
    ASSERT_TRUE(client->waitUntil([&] {
        const auto again = questScreen(*client);
        return again && again->topMenu() && again->topMenu()->opened();
    })) << why(*client);
    EXPECT_FALSE(tutorial(*client));

    // The tower's quests were asked for: only the other areas keep their new marks.
    const auto again = questScreen(*client);
    ASSERT_TRUE(tapUntil(*client, quest::QuestTopMenu::AREA_MAP_BUTTON, [&] {
        return again->areaMap() && again->areaMap()->opened();
    })) << why(*client);
    EXPECT_FALSE(again->areaMap()->hasNewMark(TOWER_AREA));
    EXPECT_TRUE(again->areaMap()->hasNewMark(FOREST_AREA));
    client->saveSnapshot(shot("area_map_again"));
    EXPECT_TRUE(client->errors().empty()) << why(*client);
}

} // namespace
} // namespace vesk
