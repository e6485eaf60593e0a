// The board's status bar: its counts as shown, the score it hands over and the stop button's touch.

#include "vesk/quest/hexmap/HexMapStatus.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"

#include "engine/display/TouchEvent.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vesk::quest {
namespace {

using Texts = std::array<std::string, 5>;

// Reads the status bar's five text fields in order, so that a test can compare the whole bar at
// once after using its setters or a score. The order is common, R, HR, SR and gold, while
// QuestScore takes gold first: (30, 2, 0, 1, 0) shows as 2, 0, 1, 0, 30. The fixture puts a new
// bar on the stage and initializes it for each test.
Texts shown(const HexMapStatus& status)
{
    Texts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = status.field(i)->text();
    }
    return texts;
}

class HexMapStatusTest : public common::testing::ControlTest {
protected:
    HexMapStatusTest()
    {
        stage->addChild(status);
        status->initialize();
    }
    // Takes the bar off and disposes it while the base fixture's stage still exists.
    ~HexMapStatusTest() override { stage->removeChildren(true); }

    std::shared_ptr<HexMapStatus> status = std::make_shared<HexMapStatus>(nullptr);
};

TEST_F(HexMapStatusTest, CountsShowAsTheyAreWrittenAndGoldWithDigitGrouping)
{
    EXPECT_EQ(shown(*status), (Texts{"0", "0", "0", "0", "0"}));
    status->setNumGolds(10000);
    status->setNumTreasureBoxHR(1500);
    EXPECT_EQ(shown(*status), (Texts{"0", "0", "1500", "0", "10,000"}));
    // A score replaces the counts rather than adding to them: HR goes from 1500 to 1 and gold from
    // 10,000 to 30.
    status->setScore(model::QuestScore(30, 2, 0, 1, 0));
    EXPECT_EQ(shown(*status), (Texts{"2", "0", "1", "0", "30"}));
}

TEST_F(HexMapStatusTest, EachScoreIsASnapshotOfItsOwn)
{
    status->setNumTreasureBoxR(3);
    const auto first = status->score();
    const auto second = status->score();
    ASSERT_NE(first, second);
    EXPECT_EQ(std::tuple(first->treasureBoxRCount, second->treasureBoxRCount), std::tuple(3, 3));
    // Changing a score already handed out must not reach the bar's own count or its text.
    first->treasureBoxRCount = 9;
    EXPECT_EQ(status->numTreasureBoxR(), 3);
    EXPECT_EQ(shown(*status)[1], "3");
}

TEST_F(HexMapStatusTest, OnlyATouchOnTheStopButtonIsConsumedAndItsTapSoundsAndStops)
{
    status->stopButton()->setSize(100, 50);
    int stops = 0;
    const auto listener =
        status->addEventListener(HexMapStatus::STOP_BUTTON, [&](engine::Event&) { ++stops; });
    engine::Touch onButton(1);
    onButton.setTarget(status->stopButton());
    engine::Touch beside(2);
    beside.setTarget(status->field(0));
    EXPECT_TRUE(status->consumed(onButton));
    EXPECT_FALSE(status->consumed(beside));

    // Sent straight to the button without a touch, so the stop and its sound depend on TRIGGERED
    // alone.
    status->stopButton()->dispatchEventWith(engine::Button::TRIGGERED);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
}

} // namespace
} // namespace vesk::quest
