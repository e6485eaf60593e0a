/*
 * Checks that pop-ups are placed above the rest of the stage, shade and block what is beneath when
 * modal, and clean up after themselves. A button covering the whole stage lies at the bottom and
 * counts the taps that reach it, so a blocked touch shows as an unchanged count. The number of
 * stage children tells whether an overlay came and went together with its pop-up.
 */
#include "engine/ui/PopUpManager.hpp"

#include "UiTestSupport.hpp"

#include "engine/display/Quad.hpp"
#include "engine/ui/Button.hpp"

#include <gtest/gtest.h>

namespace vesk::engine {
namespace {

using namespace testing;

struct PopUpFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(640, 1136);
    // Built from stage, so it has to stay declared after it.
    PopUpManager manager{stage, 640, 1136};
    std::shared_ptr<Button> below = std::make_shared<Button>("below");
    int belowTaps = 0;
    ListenerHandle belowListener;

    void SetUp() override
    {
        below->setSize(640, 1136);
        belowListener = below->addEventListener(Button::TRIGGERED, [this](Event&) { ++belowTaps; });
        stage->addChild(below);
    }

    std::shared_ptr<Button> popUp(int& taps, ListenerHandle& handle, float size)
    {
        auto button = std::make_shared<Button>("pop");
        button->setSize(size, size);
        // The listener keeps a reference to the caller's counter, so the counter must outlive the
        // button's last tap.
        handle = button->addEventListener(Button::TRIGGERED, [&taps](Event&) { ++taps; });
        return button;
    }
};

TEST_F(PopUpFixture, ModalOverlayShadesTheStageAndBlocksTouchesBeneath)
{
    int taps = 0;
    ListenerHandle handle;
    auto dialog = popUp(taps, handle, 200);
    manager.addPopUp(dialog);
    // Centred by default: (640 - 200) / 2 = 220 across and (1136 - 200) / 2 = 468 down.
    EXPECT_EQ(dialog->x(), 220);
    EXPECT_EQ(dialog->y(), 468);
    ASSERT_EQ(stage->numChildren(), 3U);
    // Child 0 is the full-stage button and child 2 the dialog; the overlay goes in between them.
    auto* shade = dynamic_cast<Quad*>(stage->childAt(1).get());
    ASSERT_NE(shade, nullptr);
    EXPECT_FLOAT_EQ(shade->alpha(), 0.5F);
    EXPECT_EQ(shade->bounds(), (Rectangle{0, 0, 640, 1136}));
    tap(*stage, {10, 10});
    EXPECT_EQ(belowTaps, 0);
    tap(*stage, {320, 568});
    EXPECT_EQ(taps, 1);
    manager.removePopUp(*dialog, true);
    EXPECT_TRUE(dialog->disposed());
    EXPECT_EQ(stage->numChildren(), 1U);
    tap(*stage, {10, 10});
    EXPECT_EQ(belowTaps, 1);
}

TEST_F(PopUpFixture, RemovingTheLowerPopUpFirstLeavesTheUpperWorking)
{
    int lowerTaps = 0;
    int upperTaps = 0;
    ListenerHandle lowerHandle;
    ListenerHandle upperHandle;
    auto lower = popUp(lowerTaps, lowerHandle, 400);
    auto upper = popUp(upperTaps, upperHandle, 100);
    manager.addPopUp(lower);
    manager.addPopUp(upper);
    EXPECT_TRUE(manager.isTopLevelPopUp(*upper));
    EXPECT_FALSE(manager.isTopLevelPopUp(*lower));
    // The lower pop-up spans x 120 to 520 and the upper one 270 to 370, so x 150 is over the lower
    // one alone.
    tap(*stage, {150, 568}); // on the lower one, under the upper overlay
    EXPECT_EQ(lowerTaps, 0);
    manager.removePopUp(*lower);
    EXPECT_EQ(manager.popUpCount(), 1U);
    EXPECT_TRUE(manager.isTopLevelPopUp(*upper));
    tap(*stage, {320, 568});
    EXPECT_EQ(upperTaps, 1);
    tap(*stage, {10, 10});
    EXPECT_EQ(belowTaps, 0);   // the upper one's overlay is still there
    // The manager is not called here, yet it has to notice the removal and drop both its entry and
    // the overlay.
    upper->removeFromParent(); // removed another way: its overlay goes too
    EXPECT_EQ(manager.popUpCount(), 0U);
    EXPECT_EQ(stage->numChildren(), 1U);
    tap(*stage, {10, 10});
    EXPECT_EQ(belowTaps, 1);
}

TEST_F(PopUpFixture, ANonModalPopUpLeavesTheRestTouchable)
{
    int taps = 0;
    ListenerHandle handle;
    auto tip = popUp(taps, handle, 50);
    manager.addPopUp(tip, false, false);
    EXPECT_EQ(tip->x(), 0);
    // The tip covers only the 50 by 50 corner at the origin, so this tap misses it and goes
    // through, as no overlay is in the way.
    tap(*stage, {320, 568});
    EXPECT_EQ(belowTaps, 1);
}

} // namespace
} // namespace vesk::engine
