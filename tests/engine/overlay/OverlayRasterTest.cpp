/*
 * Paints overlay shapes into a BGRA canvas and checks single pixels. Each test records drawing
 * calls in an OverlayShape, hands it to OverlayRaster::paint and reads the canvas through one
 * helper. Canvas pixels count from the top left of the painted bounds, not from the shape's
 * origin.
 */
#include "engine/overlay/OverlayRaster.hpp"

#include "engine/overlay/OverlayShape.hpp"

#include <gtest/gtest.h>

#include <numbers>

namespace vesk::engine {
namespace {

// B, G, R, A of one canvas pixel.
std::array<int, 4> at(const OverlayCanvas& canvas, int x, int y)
{
    // Rows are packed without padding, four bytes a pixel: in a canvas 175 wide, pixel (1, 1)
    // starts at byte 704. The coordinates are not checked and must lie inside the canvas.
    const auto i = static_cast<std::size_t>((y * canvas.width + x) * 4);
    return {canvas.bgra[i], canvas.bgra[i + 1], canvas.bgra[i + 2], canvas.bgra[i + 3]};
}

TEST(OverlayRasterTest, ARoundedFrameLeavesItsCornersOpenAndFillsItsInside)
{
    OverlayShape shape;
    shape.drawRoundRect(0, 0, 175, 20, 8, 8, OverlayFill::solid(0x000000, 0.5F));
    const auto canvas = OverlayRaster::paint(shape);
    ASSERT_EQ(canvas.width, 175);
    ASSERT_EQ(canvas.height, 20);
    EXPECT_EQ(at(canvas, 0, 0)[3], 0) << "outside the corner ellipse";
    EXPECT_EQ(at(canvas, 174, 19)[3], 0);
    // Half of 255 is 127.5, which is expected to round up to 128.
    EXPECT_EQ(at(canvas, 87, 10)[3], 128);
    EXPECT_EQ(at(canvas, 87, 0)[3], 128) << "the straight edge is covered whole";
    const int rim = at(canvas, 1, 1)[3];
    EXPECT_GT(rim, 0);
    EXPECT_LT(rim, 128) << "the curve is anti-aliased";
}

TEST(OverlayRasterTest, AQuarterTurnedGradientRunsFromTopToBottom)
{
    OverlayShape shape;
    // The stops run from 0 to 255 along the gradient, and a turn of half pi points it downwards.
    // The rectangle starts at y = 4, so canvas row 0 is the shape's row 4 and row 11 is its last.
    shape.drawRect(
        4, 4, 167, 12,
        OverlayFill::linear({{0xEEEEEE, 1, 0}, {0xAAAAAA, 1, 255}}, std::numbers::pi_v<float> / 2));
    const auto canvas = OverlayRaster::paint(shape);
    EXPECT_FLOAT_EQ(canvas.bounds.x, 4);
    EXPECT_FLOAT_EQ(canvas.bounds.y, 4);
    ASSERT_EQ(canvas.height, 12);
    const auto top = at(canvas, 80, 0);
    const auto bottom = at(canvas, 80, 11);
    EXPECT_NEAR(top[2], 0xEE, 6);
    EXPECT_NEAR(bottom[2], 0xAA, 6);
    EXPECT_EQ(at(canvas, 0, 0)[2], top[2]) << "no change across";
    // Red may stay equal between neighbouring rows but must never rise on the way down.
    for (int y = 1; y < canvas.height; ++y) {
        EXPECT_LE(at(canvas, 80, y)[2], at(canvas, 80, y - 1)[2]);
    }
}

TEST(OverlayRasterTest, LaterRectanglesCoverEarlierOnesAndNothingPaintsNothing)
{
    OverlayShape shape;
    shape.drawRect(0, 0, 10, 10, OverlayFill::solid(0xFF0000));
    shape.drawRect(5, 0, 10, 10, OverlayFill::solid(0x0000FF));
    const auto canvas = OverlayRaster::paint(shape);
    ASSERT_EQ(canvas.width, 15);
    EXPECT_EQ(at(canvas, 2, 5), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(at(canvas, 7, 5), (std::array<int, 4>{255, 0, 0, 255}));

    // A rectangle without area and one a million units wide both give an empty canvas, not an
    // error.
    for (const auto& empty : {OverlayShape::Rect{0, 0, 0, 10}, OverlayShape::Rect{0, 0, 1e6F, 10}}) {
        OverlayShape nothing;
        nothing.drawRect(empty.x, empty.y, empty.width, empty.height, OverlayFill::solid(0xFFFFFF));
        EXPECT_TRUE(OverlayRaster::paint(nothing).bgra.empty()) << empty.width;
    }
}

} // namespace
} // namespace vesk::engine
