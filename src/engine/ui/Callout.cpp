/*
 * Sizes a bubble to its content, places it next to an origin object and removes it again on an
 * outside touch. show() adds it to the manager, positions it and then starts listening on the
 * manager's root. positionAt() decides the side and the arrow's offset, which draw() turns into
 * the arrow's position. Every route through close() runs at most once per callout.
 */
#include "engine/ui/Callout.hpp"

#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/Theme.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::engine {

namespace {
constexpr float kPadding = 16;
constexpr float kArrow = 14; // the arrow's half width, and how far it stands out
} // namespace

Callout::Callout(std::shared_ptr<DisplayObject> content) : content_(std::move(content))
{
    setQuickHitArea(true);
}

Callout::~Callout() = default;

void Callout::initialize()
{
    const Theme& theme = Theme::look();
    background_ = std::make_shared<Quad>(10, 10, theme.panelColor);
    // A square with side 14 * sqrt(2), about 19.8, has a diagonal of 28 once turned by 45 degrees,
    // so it reaches kArrow to each side of its centre.
    arrow_ = std::make_shared<Quad>(kArrow * std::numbers::sqrt2_v<float>,
                                    kArrow * std::numbers::sqrt2_v<float>, theme.panelColor);
    arrow_->setRotation(std::numbers::pi_v<float> / 4);
    // The arrow is added before the background, which then covers its inner half and leaves a
    // triangle showing.
    addChild(arrow_);
    addChild(background_);
    if (content_) {
        addChild(content_);
    }
}

void Callout::draw()
{
    // The content must have its final size before its bounds are read for the measurement.
    if (auto* component = dynamic_cast<Component*>(content_.get())) {
        component->validate();
    }
    const Rectangle b = content_ ? content_->bounds() : Rectangle{};
    saveMeasurements(b.width + kPadding * 2, b.height + kPadding * 2);
    // The quad was made 10 by 10, so a tenth of the wanted size is its scale.
    background_->setScaleX(actualWidth() / 10);
    background_->setScaleY(actualHeight() / 10);
    if (content_) {
        // Subtracting the bounds' corner puts the visible edge of the content at the padding, even
        // when its origin lies elsewhere.
        content_->setPosition(content_->x() - b.x + kPadding, content_->y() - b.y + kPadding);
    }
    // The rotated square's top corner is at its origin; its centre sits on the edge.
    const float ax = std::clamp(arrowX_, kArrow + 4, std::max(kArrow + 4, actualWidth() - kArrow - 4));
    arrow_->setPosition(ax, above_ ? actualHeight() - kArrow : -kArrow);
}

void Callout::positionAt(const DisplayObject& origin, float rootWidth, float rootHeight)
{
    // Placement needs the measured size, so the callout is drawn once before it is placed.
    validate();
    const float gap = Theme::look().calloutEdgeGap;
    const Rectangle target = origin.boundsIn(nullptr);
    const float w = actualWidth();
    const float h = actualHeight();
    const float belowY = target.bottom() + kArrow;
    const float aboveY = target.y - kArrow - h;
    // With Any, the callout goes above only if it does not fit below and does fit above. For a
    // target from y 500 to 540, height 100, root 600 and gap 10, belowY 554 ends at 654, past 590,
    // while aboveY is 386, so it goes above. If neither fits, it goes below.
    above_ = position_ == Position::Above ||
             (position_ == Position::Any && belowY + h > rootHeight - gap && aboveY >= gap);
    const float x = std::clamp(target.x + target.width / 2 - w / 2, gap, std::max(gap, rootWidth - gap - w));
    setPosition(std::round(x), std::round(above_ ? aboveY : belowY));
    // The arrow keeps aiming at the target's centre when the clamp has shifted the bubble
    // sideways; the second validate applies it at once.
    arrowX_ = target.x + target.width / 2 - x;
    invalidate(INVALIDATION_LAYOUT);
    validate();
}

std::shared_ptr<Callout> Callout::show(PopUpManager& manager, std::shared_ptr<DisplayObject> content,
                                       const DisplayObject& origin, Position position, bool isModal)
{
    auto callout = std::make_shared<Callout>(std::move(content));
    callout->manager_ = &manager;
    callout->position_ = position;
    manager.addPopUp(callout, isModal, false);
    const Stage* stage = manager.root()->stage();
    const Rectangle rootBounds = manager.root()->bounds();
    callout->positionAt(origin, stage != nullptr ? stage->stageWidth() : rootBounds.width,
                        stage != nullptr ? stage->stageHeight() : rootBounds.height);
    Callout* raw = callout.get();
    callout->outsideListener_ = manager.root()->addEventListener(TouchEvent::TOUCH, [raw](Event& event) {
        auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
        if (touchEvent == nullptr || !raw->closeOutside_) {
            return;
        }
        for (const auto& touch : touchEvent->touches()) {
            if (touch->phase() == TouchPhase::Began && !touch->isTouching(*raw)) {
                raw->close();
                return;
            }
        }
    });
    return callout;
}

void Callout::close(bool dispose)
{
    if (closing_) {
        return;
    }
    // The flag is never cleared, so a close listener that calls close() again returns at once. The
    // self pointer below keeps the object alive until removal is done.
    closing_ = true;
    outsideListener_.reset();
    const std::shared_ptr<DisplayObject> self = shared_from_this();
    dispatchEventWith(CLOSE);
    if (manager_ != nullptr && manager_->isPopUp(*this)) {
        manager_->removePopUp(*this, dispose);
    } else {
        removeFromParent(dispose);
    }
}

void Callout::dispose()
{
    outsideListener_.reset();
    Component::dispose();
}

} // namespace vesk::engine
