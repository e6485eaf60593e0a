// The quest top menu's opening: it starts 0.3 s after the menu is made, taps before it has played
// only sound, and a menu disposed during the delay starts nothing.

#include "vesk/quest/display/QuestTopMenu.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"

#include <string>
#include <vector>

namespace vesk::quest {
namespace {

// Drives a quest top menu through its delayed opening by stepping the juggler by hand, and reads
// what reached the animation player from that player's log. The constructor stocks the menu's
// project before open() builds a menu, puts it on the stage and validates it; lastPlayer() then
// gives the player to tap and finish. AREA_MAP events are counted in areaMaps, which tells a tap
// that acts from one that only sounds.
class QuestTopMenuTest : public common::testing::ControlTest {
protected:
    QuestTopMenuTest() { assets->stockProject(common::Projects::QUEST_TOP_MENU().id); }

    std::shared_ptr<QuestTopMenu> open()
    {
        auto menu = std::make_shared<QuestTopMenu>(assets);
        listeners.add(menu->addEventListener(QuestTopMenu::AREA_MAP, [this](engine::Event&) { ++areaMaps; }));
        stage->addChild(menu);
        menu->validate();
        return menu;
    }

    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    engine::ListenerGroup listeners;
    int areaMaps = 0;
};

TEST_F(QuestTopMenuTest, TheOpeningStartsAfterItsDelayAndTapsBeforeItsEndOnlySound)
{
    const auto menu = open();
    auto& player = lastPlayer();
    // Stops 0.01 s short of the delay, so the log holds just its two setup entries; the 0.02 s
    // step below then passes the delay by 0.01 s.
    juggler.advanceTime(QuestTopMenu::START_DELAY - 0.01);
    EXPECT_EQ(player.log, (std::vector<std::string>{"start quest_select/quest_select", "center"}));
    juggler.advanceTime(0.02);
    EXPECT_EQ(player.log.back(), std::string("range _start+0 ") + QuestTopMenu::END_LABEL + "+0");

    (void)takeSounds();
    // Earlier sounds were taken out above, so the one expected below comes from this tap.
    player.tap(QuestTopMenu::AREA_MAP_BUTTON);
    EXPECT_EQ(areaMaps, 0);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});

    player.finish();
    EXPECT_TRUE(menu->opened());
    player.tap(QuestTopMenu::AREA_MAP_BUTTON);
    EXPECT_EQ(areaMaps, 1);
}

TEST_F(QuestTopMenuTest, AMenuDisposedDuringItsDelayStartsNothing)
{
    const auto menu = open();
    auto& player = lastPlayer();
    menu->removeFromParent(true);
    // Twice the delay would have run a start still pending; the log must keep its two setup
    // entries.
    juggler.advanceTime(QuestTopMenu::START_DELAY * 2);
    EXPECT_EQ(player.log.size(), 2U) << player.log.back();
    EXPECT_FALSE(menu->opened());
}

} // namespace
} // namespace vesk::quest
