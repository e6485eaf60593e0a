// The painter's polygon and line layers: what they cover and what they leave clear.

#include "content/art/PicturePainter.hpp"

#include <gtest/gtest.h>

namespace vesk::content {
namespace {

// Reads the fourth byte of a four-byte pixel, rows stored top to bottom. x and y count canvas
// pixels, so a point of the description has to be multiplied by the scale first, and they must lie
// inside the canvas.
std::uint8_t alphaAt(const Canvas& canvas, int x, int y)
{
    return canvas
        .rgba()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width()) + x) * 4 + 3];
}

TEST(PicturePainterTest, AHexagonCoversItsInsideAndALineItsBandAtTheScale)
{
    const TextPainter text;
    const PicturePainter painter(text);
    const auto description = Json::parse(R"({"label": false, "layers": [
        {"shape": "polygon", "points": [[39, 15], [78, 37.5], [78, 82.5], [39, 105], [0, 82.5], [0, 37.5]],
         "fill": "#FF0000"},
        {"shape": "line", "points": [[0, 5], [78, 5]], "stroke": "#00FF00", "strokeWidth": 4}]})");
    // Scale 2 turns 78 x 105 points into 156 x 210 pixels, so pixel (78, 120) below is point (39,
    // 60), the hexagon's middle.
    const Canvas canvas = painter.paint(description, {78, 105, 2}, "chip");

    EXPECT_EQ(alphaAt(canvas, 78, 120), 255) << "the middle";
    EXPECT_EQ(alphaAt(canvas, 2, 120), 255) << "inside the left edge";
    EXPECT_EQ(alphaAt(canvas, 4, 40), 0) << "outside the upper-left corner";
    EXPECT_EQ(alphaAt(canvas, 150, 200), 0) << "outside the lower-right corner";
    // Byte 1 is green. The line at y 5 with width 4 spans points 3 to 7, rows 6 to 14: row 10 is
    // inside, row 16 past it.
    EXPECT_EQ(canvas.rgba()[(10 * 156 + 70) * 4 + 1], 255) << "on the line";
    EXPECT_EQ(alphaAt(canvas, 70, 16), 0) << "past the line's width";
}

TEST(PicturePainterTest, APathNeedsEnoughPairsOfNumbers)
{
    const TextPainter text;
    const PicturePainter painter(text);
    // Two points for a polygon, one for a line, a string as a coordinate, and no points at all.
    for (const char* layer : {R"({"shape": "polygon", "points": [[0, 0], [4, 4]], "fill": "#FFFFFF"})",
                              R"({"shape": "line", "points": [[0, 0]], "stroke": "#FFFFFF"})",
                              R"({"shape": "line", "points": [[0, 0], [4, "x"]], "stroke": "#FFFFFF"})",
                              R"({"shape": "polygon", "fill": "#FFFFFF"})"}) {
        const auto description = Json::parse(std::string(R"({"layers": [)") + layer + "]}");
        EXPECT_ANY_THROW((void)painter.paint(description, {8, 8, 1}, "x")) << layer;
    }
}

} // namespace
} // namespace vesk::content
