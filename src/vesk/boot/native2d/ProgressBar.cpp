/*
 * Draws a rounded frame with a gradient bar inset by the corner radius, and keeps the ratio solely
 * as that bar's horizontal scale.
 */
#include "vesk/boot/native2d/ProgressBar.hpp"

#include "engine/overlay/OverlayShape.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::boot::native2d {

ProgressBar::ProgressBar(float width, float height)
    : frame_(std::make_shared<engine::OverlayShape>()), bar_(std::make_shared<engine::OverlayShape>())
{
    // For 175 by 20 the radius is 4, so the bar is 167 by 12 and starts at (4, 4).
    const float r = CORNER * height;
    frame_->drawRoundRect(0, 0, width, height, 2 * r, 2 * r,
                          engine::OverlayFill::solid(FRAME_RGB, FRAME_ALPHA));
    addChild(frame_);
    bar_->drawRect(
        0, 0, width - 2 * r, height - 2 * r,
        engine::OverlayFill::linear({{TOP_RGB, 1, 0}, {BOTTOM_RGB, 1, 255}}, std::numbers::pi_v<float> / 2));
    bar_->x = r;
    bar_->y = r;
    bar_->scaleX = 0;
    addChild(bar_);
}

float ProgressBar::ratio() const
{
    return bar_->scaleX;
}

void ProgressBar::setRatio(float value)
{
    // std::clamp would pass not-a-number through, hence the separate test.
    bar_->scaleX = std::isnan(value) ? 0 : std::clamp(value, 0.0F, 1.0F);
}

} // namespace vesk::boot::native2d
