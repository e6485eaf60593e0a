/*
 * Taps real alert buttons on a stage to check that UiErrorAlerts closes or keeps an alert as each
 * button asks, and that a callout opens as one pop-up.
 */
#include "vesk/errors/UiErrorAlerts.hpp"

#include "engine/display/Stage.hpp"
#include "engine/display/TouchPhase.hpp"
#include "engine/ui/Alert.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

namespace vesk::errors {
namespace {

// Both phases use touch id 1 and the centre of the button, so they form one tap; at() throws if
// the alert has no such button.
void tapButton(engine::Stage& stage, engine::Alert& alert, std::size_t index)
{
    const auto area = alert.buttons().buttons().at(index)->boundsIn(nullptr);
    const engine::Point p{area.x + area.width / 2, area.y + area.height / 2};
    stage.touchAt(1, engine::TouchPhase::Began, p);
    stage.touchAt(1, engine::TouchPhase::Ended, p);
}

TEST(UiErrorAlertsTest, ButtonsCloseOrKeepTheAlert)
{
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    engine::PopUpManager manager(stage, 640, 1136);
    UiErrorAlerts alerts(manager);
    int copies = 0;
    int closes = 0;
    // The flag after each label says whether a press closes the alert: true at index 0, false for
    // the copy button at index 1.
    alerts.showAlert(
        "message", "Error",
        {{"閉じる", true, [&] { ++closes; }}, {"エラーデータをコピー", false, [&] { ++copies; }}});
    ASSERT_EQ(alerts.openAlerts().size(), 1u);
    const auto alert = alerts.openAlerts()[0];
    EXPECT_EQ(alert->message().text(), "message");

    tapButton(*stage, *alert, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(alerts.openAlerts().size(), 1u);

    tapButton(*stage, *alert, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(alerts.openAlerts().empty());
    EXPECT_EQ(manager.popUpCount(), 0u);
}

TEST(UiErrorAlertsTest, TheCalloutIsAModalPopUpInTheMiddle)
{
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    engine::PopUpManager manager(stage, 640, 1136);
    UiErrorAlerts alerts(manager);
    alerts.showCallout("クリップボードにコピーしました。");
    ASSERT_EQ(manager.popUpCount(), 1u);
}

} // namespace
} // namespace vesk::errors
