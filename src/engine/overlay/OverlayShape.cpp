/*
 * Builds fills and records rectangles in painting order, raising the revision with each one so
 * that painted copies are redone.
 */
#include "engine/overlay/OverlayShape.hpp"

namespace vesk::engine {

OverlayFill OverlayFill::solid(std::uint32_t rgb, float alpha)
{
    return {{{rgb, alpha, 0}}, 0};
}

OverlayFill OverlayFill::linear(std::vector<Stop> stops, float rotation)
{
    return {std::move(stops), rotation};
}

void OverlayShape::drawRect(float x, float y, float width, float height, OverlayFill fill)
{
    // Zero ellipse sizes mean square corners, so both draw calls fill the same record.
    rects_.push_back({x, y, width, height, 0, 0, std::move(fill)});
    ++revision_;
}

void OverlayShape::drawRoundRect(float x, float y, float width, float height, float ellipseWidth,
                                 float ellipseHeight, OverlayFill fill)
{
    rects_.push_back({x, y, width, height, ellipseWidth, ellipseHeight, std::move(fill)});
    ++revision_;
}

} // namespace vesk::engine
