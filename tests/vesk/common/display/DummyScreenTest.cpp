/*
 * Opens a placeholder screen once through a navigator and once directly on the stage, and checks
 * that only the first builds a text field with its screen id.
 */
#include "vesk/common/display/DummyScreen.hpp"

#include "engine/display/Stage.hpp"
#include "engine/ui/ScreenNavigator.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

TEST(DummyScreenTest, ShowsTheIdItWasOpenedUnderOnlyInANavigator)
{
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    auto navigator = std::make_shared<engine::ScreenNavigator>();
    stage->addChild(navigator);
    std::shared_ptr<DummyScreen> shown;
    // The factory also stores the screen in a local, which gives the test access to the instance
    // the navigator asked for.
    navigator->addScreen("SOME_MENU", {[&] {
                                           shown = std::make_shared<DummyScreen>();
                                           return shown;
                                       },
                                       {},
                                       {}});
    navigator->showScreen("SOME_MENU");
    ASSERT_NE(shown, nullptr);
    const auto& field = shown->idField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "SOME_MENU");
    // Half the stage height: 1136 / 2 = 568.
    EXPECT_EQ(field->y(), 568);
    EXPECT_EQ(field->format().size, 64);
    EXPECT_TRUE(field->format().bold);
    EXPECT_EQ(field->format().color, 0xFFFFFFU);

    auto loose = std::make_shared<DummyScreen>();
    // Without a navigator there is no id to show, so the field stays null.
    stage->addChild(loose);
    EXPECT_EQ(loose->idField(), nullptr);
}

} // namespace
} // namespace vesk::common
