/*
 * Checks the shapes a progress bar draws and how a ratio turns into the horizontal scale of its
 * inner bar. The first test reads the frame and bar rectangles of a fresh 175 by 20 bar, and the
 * second feeds it ratios inside and outside 0 to 1.
 */
#include "vesk/boot/native2d/ProgressBar.hpp"

#include "engine/overlay/OverlayShape.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vesk::boot::native2d {
namespace {

TEST(Native2dProgressBarTest, TheFrameHasRoundedCornersAndTheBarSitsInsideIt)
{
    const ProgressBar bar(175, 20);
    ASSERT_EQ(bar.frame().rects().size(), 1U);
    const auto& frame = bar.frame().rects()[0];
    EXPECT_FLOAT_EQ(frame.width, 175);
    EXPECT_FLOAT_EQ(frame.height, 20);
    EXPECT_FLOAT_EQ(frame.ellipseWidth, 8);
    EXPECT_FLOAT_EQ(frame.ellipseHeight, 8);
    EXPECT_FALSE(frame.fill.isGradient());
    EXPECT_FLOAT_EQ(frame.fill.stops[0].alpha, 0.5F);

    ASSERT_EQ(bar.bar().rects().size(), 1U);
    const auto& inner = bar.bar().rects()[0];
    // The inner bar leaves 4 on each side: 175 - 8 = 167 wide and 20 - 8 = 12 high, hence its
    // offset of 4, 4.
    EXPECT_FLOAT_EQ(inner.width, 167);
    EXPECT_FLOAT_EQ(inner.height, 12);
    EXPECT_FLOAT_EQ(bar.bar().x, 4);
    EXPECT_FLOAT_EQ(bar.bar().y, 4);
    ASSERT_TRUE(inner.fill.isGradient());
    EXPECT_EQ(inner.fill.stops[0].rgb, 0xEEEEEEU);
    EXPECT_EQ(inner.fill.stops[1].rgb, 0xAAAAAAU);
    EXPECT_EQ(inner.fill.stops[1].ratio, 255);
    EXPECT_FLOAT_EQ(bar.ratio(), 0);
}

TEST(Native2dProgressBarTest, TheRatioIsClampedToTheBar)
{
    ProgressBar bar(175, 20);
    // NaN compares false with everything, so a plain pair of range checks could let it through to
    // scaleX; it has to read as 0.
    const std::pair<float, float> cases[] = {
        {-0.5F, 0}, {1.7F, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.25F, 0.25F}};
    for (const auto& [given, read] : cases) {
        bar.setRatio(given);
        EXPECT_FLOAT_EQ(bar.ratio(), read) << given;
        EXPECT_FLOAT_EQ(bar.bar().scaleX, read);
    }
}

} // namespace
} // namespace vesk::boot::native2d
