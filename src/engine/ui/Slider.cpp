/*
 * Turns touches into a value held within a range and rounded to steps, and places the thumb from
 * that value. A touch goes through valueAt and setValue, which invalidates; draw then derives the
 * thumb's position, so the touch code does not move the thumb itself. One finger owns the drag
 * from its Began to its Ended phase, and its id in touchId_ marks the slider as dragging.
 */
#include "engine/ui/Slider.hpp"

#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

Slider::Slider()
{
    setQuickHitArea(true);
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
}

void Slider::setValue(float value)
{
    value = std::clamp(value, minimum_, maximum_);
    if (step_ > 0) {
        // Steps count from the minimum, not from zero, and the last one may overshoot: from 1 to
        // 10 in steps of 5, the value 10 rounds to two steps, or 11, and the second clamp brings
        // it back to 10.
        value = std::clamp(minimum_ + std::round((value - minimum_) / step_) * step_, minimum_, maximum_);
    }
    if (value != value_) {
        value_ = value;
        invalidate(INVALIDATION_DATA);
        dispatchEventWith(CHANGE);
    }
}

void Slider::setRange(float minimum, float maximum)
{
    minimum_ = minimum;
    // An inverted range collapses to the minimum, which keeps the bounds in the order std::clamp
    // requires.
    maximum_ = std::max(minimum, maximum);
    setValue(value_);
    // Needed even when the value stays the same, since its ratio along the track has changed.
    invalidate(INVALIDATION_DATA);
}

void Slider::setTrackSkin(std::shared_ptr<DisplayObject> track)
{
    if (track_) {
        track_->removeFromParent();
    }
    track_ = std::move(track);
    // Before initialization the skin is only stored, and initialize adds it. Index 0 keeps the
    // track beneath the thumb.
    if (isInitialized() && track_) {
        addChildAt(track_, 0);
    }
    invalidate(INVALIDATION_STYLES);
}

void Slider::setThumbSkin(std::shared_ptr<DisplayObject> thumb)
{
    if (thumb_) {
        thumb_->removeFromParent();
    }
    thumb_ = std::move(thumb);
    if (isInitialized() && thumb_) {
        addChild(thumb_);
    }
    invalidate(INVALIDATION_STYLES);
}

void Slider::initialize()
{
    const Theme& theme = Theme::look();
    if (!track_) {
        track_ = std::make_shared<Quad>(theme.gridSize * 4, theme.smallGutterSize, theme.trackColor);
    }
    if (!thumb_) {
        thumb_ = std::make_shared<Quad>(theme.controlHeight / 2, theme.controlHeight, theme.thumbColor);
    }
    track_->setTouchable(false);
    thumb_->setTouchable(false);
    addChild(track_);
    addChild(thumb_);
}

void Slider::draw()
{
    const Rectangle track = track_->bounds();
    const Rectangle thumb = thumb_->bounds();
    saveMeasurements(track.width, std::max(track.height, thumb.height));
    // Subtracting the bounds' origin allows for skins whose origin is not their top left corner:
    // with x at 5 and bounds starting at -3, x becomes 8 and the left edge sits at 0.
    track_->setPosition(track_->x() - track.x, track_->y() - track.y + (actualHeight() - track.height) / 2);
    const float range = maximum_ - minimum_;
    const float ratio = range > 0 ? (value_ - minimum_) / range : 0;
    // The thumb's centre runs from one end of the track to the other.
    thumb_->setPosition(thumb_->x() - thumb.x + ratio * actualWidth() - thumb.width / 2,
                        thumb_->y() - thumb.y + (actualHeight() - thumb.height) / 2);
}

float Slider::valueAt(float x) const
{
    // The inverse of the placement in draw: on a width of 200 with a range of 0 to 10, x 150 gives
    // 7.5. Positions past either end give that end's value.
    const float ratio = actualWidth() > 0 ? std::clamp(x / actualWidth(), 0.0F, 1.0F) : 0;
    return minimum_ + ratio * (maximum_ - minimum_);
}

void Slider::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    if (touchEvent == nullptr || !isEnabled()) {
        return;
    }
    if (touchId_ < 0) {
        const Touch* began = touchEvent->touch(*this, TouchPhase::Began);
        if (began == nullptr) {
            return;
        }
        touchId_ = began->id();
        const Point local = began->location(*this);
        const Rectangle thumb = thumb_->bounds();
        // With the centre at 100 and a touch at 108 the offset is 8, so dragging to 158 puts the
        // centre at 150 and the thumb does not jump on the first touch.
        const float thumbCentre = thumb.x + thumb.width / 2;
        // A touch on the thumb keeps its grip; one on the track moves the thumb there.
        grabOffset_ = thumb.contains(local) ? local.x - thumbCentre : 0;
        // Sent before the value moves, so the first "change" already falls inside the interaction.
        dispatchEventWith(BEGIN_INTERACTION);
        setValue(valueAt(local.x - grabOffset_));
        return;
    }
    for (const auto& touch : touchEvent->touches()) {
        if (touch->id() != touchId_) {
            continue;
        }
        setValue(valueAt(touch->location(*this).x - grabOffset_));
        if (touch->phase() == TouchPhase::Ended) {
            // Cleared after the final value is set but before the event, so a listener finds
            // isDragging() false.
            touchId_ = -1;
            dispatchEventWith(END_INTERACTION);
        }
        return;
    }
}

void Slider::dispose()
{
    touchListener_.reset();
    Component::dispose();
}

} // namespace vesk::engine
