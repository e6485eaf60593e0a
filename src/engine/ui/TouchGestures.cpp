/*
 * Turns raw touch events on a display object into a tap or a long press. Each gesture follows one
 * touch at a time by its id, with -1 meaning none, and picks it up through beganOn(). When the
 * scroller starts to scroll, the id is dropped, so the rest of that touch matches nothing.
 * LongPress also counts frame time while the touch is held.
 */
#include "engine/ui/TouchGestures.hpp"

#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Scroller.hpp"

#include <cmath>

namespace vesk::engine {

namespace {

// A touch that begins on the target while its scroller is at rest.
[[nodiscard]] const Touch* beganOn(Event& event, const DisplayObject& target, const Scroller* scroller)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    const Touch* began = touchEvent != nullptr ? touchEvent->touch(target, TouchPhase::Began) : nullptr;
    return began != nullptr && (scroller == nullptr || !scroller->isScrolling()) ? began : nullptr;
}

} // namespace

TapToSelect::TapToSelect(DisplayObject& target, std::function<void()> onTap, Scroller* scroller)
    : target_(target), onTap_(std::move(onTap))
{
    // The scroller is captured as a raw pointer and read on each new touch, so it must outlive
    // this listener.
    touch_ = target.addEventListener(TouchEvent::TOUCH, [this, scroller](Event& event) {
        auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
        if (touchEvent == nullptr) {
            return;
        }
        if (touchId_ < 0) {
            if (const Touch* began = beganOn(event, target_, scroller)) {
                touchId_ = began->id();
            }
            return;
        }
        for (const auto& touch : touchEvent->touches()) {
            if (touch->id() == touchId_ && touch->phase() == TouchPhase::Ended) {
                // Cleared before the callback runs, so the next touch can be taken up even when
                // this one ended off the target.
                touchId_ = -1;
                const Point local = touch->location(target_);
                if (target_.localBounds().contains(local) && onTap_) {
                    onTap_();
                }
            }
        }
    });
    if (scroller != nullptr) {
        scrollStart_ = scroller->addEventListener(Scroller::SCROLL_START, [this](Event&) { touchId_ = -1; });
    }
}

LongPress::LongPress(DisplayObject& target, std::function<void()> onLongPress, double duration,
                     Scroller* scroller, float slop)
    : target_(target), onLongPress_(std::move(onLongPress)), duration_(duration), slop_(slop)
{
    touch_ = target.addEventListener(TouchEvent::TOUCH, [this, scroller](Event& event) {
        auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
        if (touchEvent == nullptr) {
            return;
        }
        if (touchId_ < 0) {
            if (const Touch* began = beganOn(event, target_, scroller)) {
                touchId_ = began->id();
                held_ = 0;
                pressed_ = false;
                startX_ = began->global().x;
                // The start is kept in global coordinates, so a target that moves under a still
                // finger does not use up the slop.
                startY_ = began->global().y;
            }
            return;
        }
        for (const auto& touch : touchEvent->touches()) {
            if (touch->id() != touchId_) {
                continue;
            }
            const Point p = touch->global();
            // With slop 10 and a start at (100, 100), a move to (106, 108) is exactly 10 away and
            // still counts; (107, 108) drops the touch.
            if (touch->phase() == TouchPhase::Ended || std::hypot(p.x - startX_, p.y - startY_) > slop_) {
                touchId_ = -1;
            }
        }
    });
    frame_ = target.addEventListener(DisplayObject::ENTER_FRAME, [this](Event& event) {
        const double* seconds = event.dataAs<double>();
        // pressed_ blocks a second call while the finger stays down. It outlives the touch and is
        // reset only when the next one begins, so a tap handler can still read it.
        if (touchId_ < 0 || seconds == nullptr || pressed_) {
            return;
        }
        held_ += *seconds;
        if (held_ >= duration_) {
            pressed_ = true;
            if (onLongPress_) {
                onLongPress_();
            }
        }
    });
    if (scroller != nullptr) {
        scrollStart_ = scroller->addEventListener(Scroller::SCROLL_START, [this](Event&) { touchId_ = -1; });
    }
}

} // namespace vesk::engine
