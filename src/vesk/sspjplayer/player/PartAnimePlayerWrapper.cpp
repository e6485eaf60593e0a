/*
 * Makes a part into a pressable button that carries an optional text label. The constructor takes
 * the label's look from the configuration and registers the touch listener. onTouch then moves the
 * state through setState, which picks altScale_, and updateTransformationMatrix applies that
 * scale. Releasing while "down" calls onTriggered, which reports the part name to the root player.
 */
#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/Error.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/text/TextField.hpp"

namespace vesk::sspjplayer {

PartAnimePlayerWrapper::PartAnimePlayerWrapper(const PartAnimePlayerParams& params, bool isButton)
    : PartAnimePlayer(params)
{
    if (isButton) {
        setTouchable(true);
        setTouchGroup(false);
        // The listener captures this, so its handle is kept and dispose drops it before anything
        // else.
        touchListener_ =
            addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& e) { onTouch(e); });
    }
    if (const auto& c = params.config) {
        if (PartConfig::given(c->text)) {
            text_ = c->text;
        }
        if (PartConfig::given(c->fontSize)) {
            fontSize_ = static_cast<float>(c->fontSize);
        }
        // A colour of 0 counts as not given and leaves the default white.
        if (PartConfig::given(c->fontColor)) {
            fontColor_ = c->fontColor;
        }
        if (c->labelBounds) {
            labelBounds_ = *c->labelBounds;
        }
    }
    if (text_) {
        engine::TextFormat format;
        format.font = fontName_;
        format.size = fontSize_;
        format.color = fontColor_;
        format.bold = fontBold_;
        format.horizontalAlign = engine::HAlign::Left;
        buttonLabel_ =
            std::make_shared<engine::TextField>(labelBounds_.width, labelBounds_.height, *text_, format);
        buttonLabel_->setTouchable(false);
        // With the pivot in the middle, x and y of the bounds place the label's centre: the
        // default {0, 0, 100, 40} spans -50 to 50 across and -20 to 20 down.
        buttonLabel_->setPivot(labelBounds_.width / 2, labelBounds_.height / 2);
        buttonLabel_->setPosition(labelBounds_.x, labelBounds_.y);
        addChild(buttonLabel_);
    }
}

void PartAnimePlayerWrapper::configChildren(const PartAnimePlayerParams& /*params*/,
                                            const std::shared_ptr<PartConfigTable>& /*parts*/)
{
}

std::shared_ptr<PartConfig> PartAnimePlayerWrapper::getPartConfig(const std::string& name) const
{
    AnimePlayer* root = rootPlayer();
    const auto& parts = root != nullptr ? root->config().parts : nullptr;
    // A null record counts as missing, and so does every name once the player is disposed, because
    // the root is null then.
    if (parts) {
        const auto it = parts->find(name);
        if (it != parts->end() && it->second) {
            return it->second;
        }
    }
    throw engine::Error("partConfig not found: " + name);
}

void PartAnimePlayerWrapper::onTouch(engine::Event& event)
{
    auto* touchEvent = dynamic_cast<engine::TouchEvent*>(&event);
    if (touchEvent == nullptr || !enabled_ || isDisposed()) {
        return;
    }
    const engine::Touch* touch = touchEvent->touch(*this);
    // No touch on this part any more, so a hovered or pressed look is taken back.
    if (touch == nullptr) {
        setState("up");
        return;
    }
    const bool inside = triggerBounds_.contains(touch->global());
    switch (touch->phase()) {
    case engine::TouchPhase::Hover:
        setState("over");
        break;
    case engine::TouchPhase::Began:
        if (state_ != "down") {
            // Measured before the "down" state shrinks the button, then widened by 50 on each
            // side: x 200 with width 100 becomes x 150 with width 200. The area stays fixed for
            // the whole drag.
            const engine::Rectangle b = boundsIn(nullptr);
            triggerBounds_ = {b.x - MAX_DRAG_DIST, b.y - MAX_DRAG_DIST, b.width + 2 * MAX_DRAG_DIST,
                              b.height + 2 * MAX_DRAG_DIST};
            setState("down");
        }
        break;
    case engine::TouchPhase::Moved:
        // Dragging out releases the button and coming back presses it again, so letting go outside
        // triggers nothing.
        if (state_ == "down" && !inside) {
            setState("up");
        } else if (state_ == "up" && inside) {
            setState("down");
        }
        break;
    case engine::TouchPhase::Ended:
        if (state_ == "down") {
            // The state returns to "up" first, so the code run by onTriggered finds the button
            // released.
            setState("up");
            onTriggered();
        }
        break;
    case engine::TouchPhase::Stationary:
        break;
    }
}

void PartAnimePlayerWrapper::setState(const std::string& state)
{
    if (state != "up" && state != "over" && state != "down" && state != "disabled") {
        throw engine::ArgumentError("Invalid button state: " + state);
    }
    state_ = state;
    // Only the scale is stored here; it shows once the transform is next worked out. Touches are
    // held back by enabled_, not by the "disabled" state.
    altScale_ = state == "down" ? scaleWhenDown_ : 1;
}

engine::Matrix PartAnimePlayerWrapper::updateTransformationMatrix(int t) const
{
    // The scaled branch reads the frame tables directly, so they must not be null while the button
    // is down.
    return altScale_ == 1 ? PartAnimePlayer::updateTransformationMatrix(t)
                          : ownTransform(*frameAttr(), t, altScale_);
}

void PartAnimePlayerWrapper::moveLabel2Foreground()
{
    if (buttonLabel_ && buttonLabel_->parentRaw() == this) {
        setChildIndex(*buttonLabel_, numChildren() - 1);
    }
}

void PartAnimePlayerWrapper::onTriggered()
{
    // The shared pointer keeps the root player alive while the event is fired.
    if (const auto root = rootPlayerShared()) {
        root->firePartButtonTriggeredEvent(partName());
    }
}

void PartAnimePlayerWrapper::sortChildParts()
{
    PartAnimePlayer::sortChildParts();
    // Must follow the sort, which would otherwise decide the label's place; last in the list, it
    // draws over the parts.
    moveLabel2Foreground();
    for (const auto& child : children()) {
        if (auto* part = dynamic_cast<PartAnimePlayerBase*>(child.get())) {
            part->sortChildParts();
        }
    }
}

void PartAnimePlayerWrapper::setText(std::string text)
{
    text_ = std::move(text);
    // A label exists only if the configuration gave a text; without one, just the stored text
    // changes.
    if (buttonLabel_) {
        buttonLabel_->setText(*text_);
    }
}

void PartAnimePlayerWrapper::dispose()
{
    touchListener_.reset();
    buttonLabel_.reset();
    PartAnimePlayer::dispose();
}

} // namespace vesk::sspjplayer
