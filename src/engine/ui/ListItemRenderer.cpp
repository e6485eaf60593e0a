/*
 * Binds a row to an item and turns a completed tap into selection. touchId_ carries the state: -1
 * means no touch is followed, a touch that begins on the row sets it, and its end, a new item or
 * removal from the stage clears it. Selecting dispatches change, through which the owning list
 * learns of the tap.
 */
#include "engine/ui/ListItemRenderer.hpp"

#include "engine/display/TouchEvent.hpp"
#include "engine/ui/List.hpp"

namespace vesk::engine {

ListItemRenderer::ListItemRenderer()
{
    setQuickHitArea(true);
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
    removedListener_ = addEventListener(REMOVED_FROM_STAGE, [this](Event&) { touchId_ = -1; });
}

ListItemRenderer::~ListItemRenderer() = default;

void ListItemRenderer::setData(const std::any* data)
{
    // Compares addresses, not contents: an item altered in place under the same pointer causes no
    // redraw.
    if (data == data_) {
        return;
    }
    data_ = data;
    // A tap begun on the previous item must not select the one the row now shows.
    touchId_ = -1;
    invalidate(INVALIDATION_DATA);
}

void ListItemRenderer::setIndex(int index)
{
    if (index != index_) {
        index_ = index;
        invalidate(INVALIDATION_DATA);
    }
}

void ListItemRenderer::setOwner(List* owner)
{
    if (owner == owner_) {
        return;
    }
    // Listeners on the former owner go first, so its scrolling no longer affects this row.
    ownerListeners_.clear();
    owner_ = owner;
    if (owner_ != nullptr) {
        ownerListeners_.add(
            owner_->addEventListener(Scroller::SCROLL_START, [this](Event&) { onOwnerScrollStarted(); }));
        ownerListeners_.add(owner_->addEventListener(Scroller::SCROLL_COMPLETE,
                                                     [this](Event&) { onOwnerScrollCompleted(); }));
    }
    invalidate(INVALIDATION_DATA);
}

void ListItemRenderer::setIsSelected(bool selected)
{
    if (selected != selected_) {
        selected_ = selected;
        invalidate(INVALIDATION_SELECTED);
        dispatchEventWith(CHANGE);
    }
}

void ListItemRenderer::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    if (touchEvent == nullptr || !tapToSelect_ || !isEnabled()) {
        return;
    }
    if (touchId_ < 0) {
        // A touch that stops a moving list is a scroll, not a tap.
        const Touch* began = touchEvent->touch(*this, TouchPhase::Began);
        if (began != nullptr && (owner_ == nullptr || !owner_->isScrolling())) {
            touchId_ = began->id();
        }
        return;
    }
    for (const auto& touch : touchEvent->touches()) {
        if (touch->id() != touchId_) {
            continue;
        }
        // Other phases leave the touch followed, so a finger may slide off the row and back; only
        // where it lifts counts.
        if (touch->phase() == TouchPhase::Ended) {
            touchId_ = -1;
            const Point local = touch->location(*this);
            const bool inside = Rectangle{0, 0, actualWidth(), actualHeight()}.contains(local);
            // A tap on a selected row does nothing, so tapping never deselects.
            if (inside && !selected_ && isParentSelectable() && customHitTest(local)) {
                setIsSelected(true);
            }
        }
        return;
    }
}

void ListItemRenderer::dispose()
{
    touchListener_.reset();
    removedListener_.reset();
    ownerListeners_.clear();
    Component::dispose();
}

} // namespace vesk::engine
