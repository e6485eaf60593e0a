/*
 * Clamps a value into a range and draws it as a fill skin laid over a background skin. Setters
 * store the new state and invalidate; draw() later sizes both skins from ratio(). Theme-coloured
 * quads are used for skins not set before initialize().
 */
#include "engine/ui/ProgressBar.hpp"

#include "engine/ui/Theme.hpp"
#include "engine/ui/detail/Skin.hpp"

#include <algorithm>

namespace vesk::engine {

// std::clamp needs ordered limits, so the maximum is raised to the minimum if lower: (5, 2, 9)
// gives the range 5 to 5 and the value 5.
ProgressBar::ProgressBar(float minimum, float maximum, float value)
    : minimum_(minimum), maximum_(std::max(minimum, maximum)), value_(std::clamp(value, minimum_, maximum_))
{
}

void ProgressBar::setValue(float value)
{
    value_ = std::clamp(value, minimum_, maximum_);
    invalidate(INVALIDATION_DATA);
}

void ProgressBar::setRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    // Clamps the old value again: 8 becomes 5 when the range shrinks to 0..5.
    setValue(value_);
}

float ProgressBar::ratio() const
{
    const float range = maximum_ - minimum_;
    // An empty range gives 0 instead of dividing by zero; 15 in 10..30 gives 0.25.
    return range > 0 ? (value_ - minimum_) / range : 0;
}

void ProgressBar::setBackgroundSkin(std::shared_ptr<DisplayObject> skin)
{
    background_ = std::move(skin);
    invalidate(INVALIDATION_STYLES);
}

void ProgressBar::setFillSkin(std::shared_ptr<DisplayObject> skin)
{
    fill_ = std::move(skin);
    invalidate(INVALIDATION_STYLES);
}

void ProgressBar::initialize()
{
    const Theme& theme = Theme::look();
    if (!background_) {
        background_ = std::make_shared<Quad>(theme.gridSize * 4, theme.smallGutterSize * 2, theme.trackColor);
    }
    if (!fill_) {
        fill_ = std::make_shared<Quad>(theme.gridSize * 4, theme.smallGutterSize * 2, theme.selectedColor);
    }
    addChild(background_);
    addChild(fill_);
}

void ProgressBar::draw()
{
    // A skin set after initialize() is not a child yet; index 0 keeps the background under the
    // fill.
    if (background_->parentRaw() != this) {
        addChildAt(background_, 0);
    }
    if (fill_->parentRaw() != this) {
        addChild(fill_);
    }
    background_->setScaleX(1);
    background_->setScaleY(1);
    const Rectangle natural = background_->bounds();
    saveMeasurements(natural.width, natural.height);
    detail::resizeSkin(*background_, actualWidth(), actualHeight());
    fill_->setVisible(ratio() > 0);
    if (ratio() > 0) {
        detail::resizeSkin(*fill_, actualWidth() * ratio(), actualHeight());
    }
}

} // namespace vesk::engine
