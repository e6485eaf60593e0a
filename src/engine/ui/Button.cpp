/*
 * Tracks one touch from start to end and shows the press through a change of skin. Setters and
 * touch handling only record what changed and invalidate; draw() later picks the skin, fills in
 * the label, measures the button and centres the text. A press reaches trigger() only when the
 * tracked touch ends inside. The button holds on to its unused skins, while only the shown one is
 * its child.
 */
#include "engine/ui/Button.hpp"

#include "engine/display/Quad.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Theme.hpp"
#include "engine/ui/detail/Skin.hpp"

#include <cmath>

namespace vesk::engine {

Button::Button(std::string label) : label_(std::move(label)), labelField_(std::make_shared<TextField>(0, 0))
{
    // The text takes no touches itself; the quick hit area makes the whole rectangle respond,
    // including the space around the letters.
    labelField_->setTouchable(false);
    labelField_->setAutoSize(AutoSize::Both);
    setQuickHitArea(true);
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
}

void Button::setLabel(std::string label)
{
    label_ = std::move(label);
    invalidate(INVALIDATION_DATA);
}

void Button::setLabelFormat(std::optional<TextFormat> format)
{
    labelFormat_ = std::move(format);
    invalidate(INVALIDATION_STYLES);
}

TextFormat Button::labelFormat() const
{
    if (!isEnabled()) {
        return labelFormat_.value_or(Theme::look().disabledTextFormat);
    }
    return labelFormat_.value_or(Theme::look().textFormat);
}

void Button::setSkin(State state, std::shared_ptr<DisplayObject> skin)
{
    skins_[static_cast<std::size_t>(state)] = std::move(skin);
    invalidate(INVALIDATION_STYLES);
}

void Button::setPadding(float padding)
{
    padding_ = padding;
    invalidate(INVALIDATION_LAYOUT);
}

void Button::initialize()
{
    // Only the up skin matters here: once it is set, skinFor() finds a skin for every state and
    // the fallback quad is not needed.
    if (!skins_[0]) {
        const Theme& theme = Theme::look();
        defaultSkin_ = std::make_shared<Quad>(theme.gridSize * 2, theme.controlHeight, theme.controlColor);
    }
    addChild(labelField_);
}

std::shared_ptr<DisplayObject> Button::skinFor(State state) const
{
    const auto& skin = skins_[static_cast<std::size_t>(state)];
    return skin ? skin : skins_[0];
}

std::shared_ptr<DisplayObject> Button::currentSkin() const
{
    return skinFor(isEnabled() ? state_ : State::Disabled);
}

void Button::draw()
{
    std::shared_ptr<DisplayObject> skin = currentSkin();
    if (!skin && defaultSkin_) {
        const Theme& theme = Theme::look();
        auto* quad = static_cast<Quad*>(defaultSkin_.get());
        quad->setColor(!isEnabled()            ? theme.controlDisabledColor
                       : state_ == State::Down ? theme.controlDownColor
                                               : theme.controlColor);
        skin = defaultSkin_;
    }
    // The children are swapped only when the skin really changes, so a new label or size leaves
    // the display list alone. Index 0 keeps the skin behind the text.
    if (skin != shownSkin_) {
        if (shownSkin_) {
            removeChild(*shownSkin_);
        }
        shownSkin_ = skin;
        if (skin) {
            addChildAt(skin, 0);
        }
    }
    labelField_->setText(label_);
    labelField_->setFormat(labelFormat());
    labelField_->setVisible(!label_.empty());
    const Rectangle skinBounds = skin ? Rectangle{0, 0, skin->width(), skin->height()} : Rectangle{};
    const float textWidth = label_.empty() ? 0 : labelField_->boxWidth() + padding_ * 2;
    const float textHeight = label_.empty() ? 0 : labelField_->boxHeight() + padding_ * 2;
    // The larger of skin and padded text wins on each axis: an 88 by 44 skin and a 100 by 20 label
    // with padding 10 give 120 by 44. An explicit size overrides either.
    saveMeasurements(std::max(skinBounds.width, textWidth), std::max(skinBounds.height, textHeight));
    if (skin) {
        detail::resizeSkin(*skin, actualWidth(), actualHeight());
    }
    labelField_->setPosition(std::round((actualWidth() - labelField_->boxWidth()) / 2),
                             std::round((actualHeight() - labelField_->boxHeight()) / 2));
}

void Button::setState(State state)
{
    if (state != state_) {
        state_ = state;
        invalidate(INVALIDATION_STATE);
    }
}

void Button::trigger()
{
    dispatchEventWith(TRIGGERED);
}

void Button::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    if (touchEvent == nullptr || !isEnabled()) {
        // A button disabled in mid-press forgets the touch at the next touch event, so the end of
        // that touch cannot trigger it.
        touchId_ = -1;
        return;
    }
    if (touchId_ < 0) {
        const Touch* began = touchEvent->touch(*this, TouchPhase::Began);
        if (began != nullptr) {
            touchId_ = began->id();
            setState(State::Down);
        }
        // Without a tracked touch only a Began on this button counts, so a finger that slides in
        // from elsewhere does not press it.
        return;
    }
    for (const auto& touch : touchEvent->touches()) {
        if (touch->id() != touchId_) {
            continue;
        }
        const Point local = touch->location(*this);
        const bool inside = hitTest(local, true) != nullptr;
        if (touch->phase() == TouchPhase::Moved) {
            setState(inside ? State::Down : State::Up);
        } else if (touch->phase() == TouchPhase::Ended) {
            touchId_ = -1;
            setState(State::Up);
            // State and touch id are already reset here, so a listener run by trigger() finds the
            // button ready for a new press.
            if (inside) {
                trigger();
            }
        }
        return;
    }
}

void Button::dispose()
{
    touchListener_.reset();
    Component::dispose();
}

} // namespace vesk::engine
