/*
 * Moves a view port behind a clip rectangle by touch, throw and settling, with thumbs that show
 * the position. onTouch() turns a drag into positions and time samples; release() derives a
 * velocity from them and picks a page snap, a return to the edge, a throw or an immediate stop.
 * onEnterFrame() then moves the content until finishScroll(). Moves go through
 * setScrollPosition(), which updates the view before it dispatches SCROLL. Index 0 of the per-axis
 * arrays is horizontal, index 1 vertical.
 */
#include "engine/ui/Scroller.hpp"

#include "engine/display/Transitions.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/ui/Theme.hpp"
#include "engine/ui/detail/Skin.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::engine {

namespace {

// Share of the distance past an edge that the content follows: 30 units beyond it show as about
// 10.
constexpr float kElasticity = 0.33F;
constexpr double kDeceleration = 0.998; // per millisecond
constexpr float kStopVelocity = 0.02F;  // units per millisecond
// In units per millisecond, like velocity_.
constexpr float kPageFlickVelocity = 0.3F;
constexpr double kSettleSeconds = 0.5;
constexpr double kSampleWindowMs = 100;
constexpr double kBarFadeSeconds = 0.2;
constexpr float kMinimumThumb = 20;

} // namespace

Scroller::Scroller() : viewPort_(std::make_shared<DisplayObjectContainer>())
{
    setQuickHitArea(true);
    touchListener_ = addEventListener(TouchEvent::TOUCH, [this](Event& e) { onTouch(e); });
    frameListener_ = addEventListener(ENTER_FRAME, [this](Event& e) {
        if (const double* seconds = e.dataAs<double>()) {
            onEnterFrame(*seconds);
        }
    });
}

Scroller::~Scroller() = default;

// Child order sets the layers: background, content, then thumbs on top.
void Scroller::initialize()
{
    if (background_) {
        addChild(background_);
    }
    addChild(viewPort_);
    const Theme& theme = Theme::look();
    for (int axis = 0; axis < 2; ++axis) {
        // The factory is told whether the thumb is vertical; if it returns null, the theme's quad
        // is used.
        thumbs_[axis] = thumbFactory_ ? thumbFactory_(axis == 1) : nullptr;
        if (!thumbs_[axis]) {
            thumbs_[axis] =
                std::make_shared<Quad>(theme.scrollBarSize, theme.scrollBarSize, theme.thumbColor);
        }
        thumbs_[axis]->setTouchable(false);
        thumbs_[axis]->setVisible(false);
        addChild(thumbs_[axis]);
    }
}

void Scroller::setBackgroundSkin(std::shared_ptr<DisplayObject> skin)
{
    if (background_) {
        background_->removeFromParent();
    }
    background_ = std::move(skin);
    if (background_) {
        background_->setTouchable(false);
        // Before initialization the skin is only stored and initialize() adds it; afterwards it
        // goes to index 0, under the content.
        if (isInitialized()) {
            addChildAt(background_, 0);
        }
    }
    invalidate(INVALIDATION_STYLES);
}

void Scroller::setHorizontalScrollPolicy(ScrollPolicy policy)
{
    policy_[0] = policy;
    invalidate(INVALIDATION_SCROLL);
}

void Scroller::setVerticalScrollPolicy(ScrollPolicy policy)
{
    policy_[1] = policy;
    invalidate(INVALIDATION_SCROLL);
}

void Scroller::setScrollBarDisplayMode(ScrollBarDisplayMode mode)
{
    barMode_ = mode;
    invalidate(INVALIDATION_SCROLL);
}

// A size of 0 or less makes pageSize() fall back to the visible width or height.
void Scroller::setPageSize(float width, float height)
{
    page_[0] = width;
    page_[1] = height;
}

float Scroller::contentWidth() const
{
    return viewPort_->bounds().right();
}
float Scroller::contentHeight() const
{
    return viewPort_->bounds().bottom();
}

void Scroller::draw()
{
    // The order matters: the limits need the measured size, and the view port and thumbs need the
    // limits.
    measureView();
    updateBounds();
    setClipRect(Rectangle{0, 0, actualWidth(), actualHeight()});
    layoutViewPort();
    updateScrollBar();
}

void Scroller::updateBounds()
{
    max_[0] = std::max(0.0F, contentWidth() - actualWidth());
    max_[1] = std::max(0.0F, contentHeight() - actualHeight());
    // At rest the position is pulled back inside when the content shrinks. During a drag or motion
    // it may lie past an edge, and clamping would make the content jump.
    if (motion_ == Motion::None && !dragging_) {
        for (int axis = 0; axis < 2; ++axis) {
            position_[axis] = std::clamp(position_[axis], 0.0F, max_[axis]);
        }
    }
}

bool Scroller::canScroll(int axis) const
{
    // On allows dragging even when the content fits; Auto needs content beyond the view.
    return policy_[axis] == ScrollPolicy::On || (policy_[axis] == ScrollPolicy::Auto && max_[axis] > 0);
}

float Scroller::pageSize(int axis) const
{
    const float view = axis == 0 ? actualWidth() : actualHeight();
    return page_[axis] > 0 ? page_[axis] : view;
}

int Scroller::horizontalPageIndex() const
{
    const float page = pageSize(0);
    // Rounds to the nearest page: position 450 with pages of 300 gives index 2.
    return page > 0 ? static_cast<int>(std::lround(position_[0] / page)) : 0;
}

int Scroller::verticalPageIndex() const
{
    const float page = pageSize(1);
    return page > 0 ? static_cast<int>(std::lround(position_[1] / page)) : 0;
}

void Scroller::scrollTo(float horizontal, float vertical)
{
    // Brings max_ up to date before the targets are clamped against it.
    validate();
    const bool wasMoving = motion_ != Motion::None;
    // Stops a throw or settle, which would overwrite the new position on the next frame.
    motion_ = Motion::None;
    setScrollPosition(0, std::clamp(horizontal, 0.0F, max_[0]));
    setScrollPosition(1, std::clamp(vertical, 0.0F, max_[1]));
    if (wasMoving || scrolling_) {
        finishScroll();
    }
}

void Scroller::onTouch(Event& event)
{
    auto* touchEvent = dynamic_cast<TouchEvent*>(&event);
    if (touchEvent == nullptr) {
        return;
    }
    // Follows a single finger; a negative id means none is held, and other touches are ignored
    // until it ends.
    if (touchId_ < 0) {
        const Touch* began = touchEvent->touch(*this, TouchPhase::Began);
        if (began == nullptr) {
            return;
        }
        touchId_ = began->id();
        touchStart_ = began->location(*this);
        std::copy(std::begin(position_), std::end(position_), std::begin(startPosition_));
        samples_.clear();
        // The first sample is taken at touch down, so release() has at least one even if the
        // finger never moves.
        samples_.push_back({clock_, {position_[0], position_[1]}});
        // A touch that stops a moving list is itself a scroll, never a tap.
        if (motion_ != Motion::None) {
            motion_ = Motion::None;
            dragging_ = true;
        }
        return;
    }
    for (const auto& touch : touchEvent->touches()) {
        if (touch->id() != touchId_) {
            continue;
        }
        const Point local = touch->location(*this);
        if (touch->phase() == TouchPhase::Moved) {
            if (!dragging_) {
                // Movement along an axis that cannot scroll counts as 0, so a sideways swipe does
                // not start a vertical list.
                const float dx = canScroll(0) ? std::abs(local.x - touchStart_.x) : 0;
                const float dy = canScroll(1) ? std::abs(local.y - touchStart_.y) : 0;
                if (std::max(dx, dy) >= minimumDragDistance_) {
                    dragging_ = true;
                    // The drag is measured again from here, otherwise the content would jump by
                    // the distance needed to start it.
                    touchStart_ = local;
                    std::copy(std::begin(position_), std::end(position_), std::begin(startPosition_));
                    beginScroll();
                }
            }
            if (dragging_) {
                beginScroll();
                dragTo(local);
            }
        } else if (touch->phase() == TouchPhase::Ended) {
            touchId_ = -1;
            if (dragging_) {
                dragging_ = false;
                release();
            }
        }
        return;
    }
}

void Scroller::beginScroll()
{
    // Repeated calls do nothing while a scroll is under way, so SCROLL_START goes out once per
    // scroll.
    if (!scrolling_) {
        scrolling_ = true;
        barAlpha_ = 1;
        updateScrollBar();
        dispatchEventWith(SCROLL_START);
    }
}

float Scroller::elasticClamp(int axis, float value) const
{
    if (value < 0) {
        return elastic_ ? value * kElasticity : 0;
    }
    if (value > max_[axis]) {
        // With a limit of 600, a value of 690 becomes 600 + 90 * 0.33 = 629.7 when elastic, and
        // 600 when not.
        return elastic_ ? max_[axis] + (value - max_[axis]) * kElasticity : max_[axis];
    }
    return value;
}

void Scroller::dragTo(Point local)
{
    const float delta[2] = {local.x - touchStart_.x, local.y - touchStart_.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (canScroll(axis)) {
            // The content follows the finger, so the position runs the other way: moving the
            // finger up by 40 raises it by 40.
            setScrollPosition(axis, elasticClamp(axis, startPosition_[axis] - delta[axis]));
        }
    }
    samples_.push_back({clock_, {position_[0], position_[1]}});
    // Drops samples older than the window so the velocity reflects the latest movement, but keeps
    // two to measure between.
    while (samples_.size() > 2 && (clock_ - samples_.front().time) * 1000 > kSampleWindowMs) {
        samples_.pop_front();
    }
}

void Scroller::release()
{
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const double ms = (last.time - first.time) * 1000;
    for (int axis = 0; axis < 2; ++axis) {
        // 60 units in 80 ms give 0.75. A single sample spans no time and gives 0.
        velocity_[axis] = ms > 0 ? static_cast<float>((last.position[axis] - first.position[axis]) / ms) : 0;
    }
    if (snapToPages_) {
        float target[2] = {position_[0], position_[1]};
        for (int axis = 0; axis < 2; ++axis) {
            const float page = pageSize(axis);
            if (!canScroll(axis) || page <= 0) {
                continue;
            }
            // Counts from the page where the drag began, so one gesture turns one page at most.
            // With pages of 300 and a start at 300, a slow drag to 470 moves 170, more than half a
            // page, and settles at 600. A fast flick turns the page over a shorter distance.
            float index = std::round(startPosition_[axis] / page);
            const float moved = position_[axis] - startPosition_[axis];
            if (velocity_[axis] > kPageFlickVelocity || moved > page / 2) {
                index += 1;
            } else if (velocity_[axis] < -kPageFlickVelocity || moved < -page / 2) {
                index -= 1;
            }
            target[axis] = std::clamp(index * page, 0.0F, max_[axis]);
        }
        settleTo(target[0], target[1], kSettleSeconds);
        return;
    }
    const bool outside =
        position_[0] < 0 || position_[0] > max_[0] || position_[1] < 0 || position_[1] > max_[1];
    // Returning to the edge takes precedence over a throw, whatever the velocity.
    if (outside) {
        settleTo(std::clamp(position_[0], 0.0F, max_[0]), std::clamp(position_[1], 0.0F, max_[1]),
                 kSettleSeconds);
    } else if (std::abs(velocity_[0]) > kStopVelocity || std::abs(velocity_[1]) > kStopVelocity) {
        motion_ = Motion::Throw;
    } else {
        finishScroll();
    }
}

void Scroller::settleTo(float h, float v, double seconds)
{
    // Only records the path; onEnterFrame() does the moving.
    motion_ = Motion::Settle;
    settleFrom_[0] = position_[0];
    settleFrom_[1] = position_[1];
    settleTo_[0] = h;
    settleTo_[1] = v;
    settleTime_ = seconds;
    settleElapsed_ = 0;
}

void Scroller::onEnterFrame(double seconds)
{
    // Runs on idle frames too, because the drag samples are stamped with this clock.
    clock_ += seconds;
    if (motion_ == Motion::Throw) {
        const double ms = seconds * 1000;
        const auto decay = static_cast<float>(std::pow(kDeceleration, ms));
        bool outside = false;
        for (int axis = 0; axis < 2; ++axis) {
            if (!canScroll(axis) || velocity_[axis] == 0) {
                continue;
            }
            // At 0.5 units per ms a 16 ms frame moves 8 units, then the velocity falls to about
            // 0.484.
            setScrollPosition(axis, position_[axis] + velocity_[axis] * static_cast<float>(ms));
            velocity_[axis] *= decay;
            if (position_[axis] < 0 || position_[axis] > max_[axis]) {
                outside = true;
                // Without elasticity the axis stops dead at the edge; with it, the overshoot is
                // kept and settled back below.
                if (!elastic_) {
                    setScrollPosition(axis, std::clamp(position_[axis], 0.0F, max_[axis]));
                    velocity_[axis] = 0;
                    outside = false;
                }
            }
        }
        if (outside) {
            settleTo(std::clamp(position_[0], 0.0F, max_[0]), std::clamp(position_[1], 0.0F, max_[1]),
                     kSettleSeconds);
        } else if (std::abs(velocity_[0]) < kStopVelocity && std::abs(velocity_[1]) < kStopVelocity) {
            finishScroll();
        }
    } else if (motion_ == Motion::Settle) {
        settleElapsed_ += seconds;
        // A duration of 0 goes straight to the end without a division.
        const double t = settleTime_ > 0 ? std::min(1.0, settleElapsed_ / settleTime_) : 1.0;
        const double eased = Transitions::get(Transitions::EASE_OUT)(t);
        for (int axis = 0; axis < 2; ++axis) {
            setScrollPosition(axis, settleFrom_[axis] +
                                        static_cast<float>(eased) * (settleTo_[axis] - settleFrom_[axis]));
        }
        if (t >= 1) {
            finishScroll();
        }
    } else if (!scrolling_ && barAlpha_ > 0) {
        // Fades the thumbs once scrolling has ended: a 0.05 s frame takes off a quarter.
        barAlpha_ = std::max(0.0F, barAlpha_ - static_cast<float>(seconds / kBarFadeSeconds));
        updateScrollBar();
    }
}

void Scroller::finishScroll()
{
    motion_ = Motion::None;
    for (int axis = 0; axis < 2; ++axis) {
        float value = std::clamp(position_[axis], 0.0F, max_[axis]);
        // Ends inside the limits and, with pixel snapping, on a whole unit: 412.6 becomes 413.
        setScrollPosition(axis, snapToPixels_ ? std::round(value) : value);
    }
    if (scrolling_) {
        // Cleared before the event so a listener can begin a new scroll.
        scrolling_ = false;
        dispatchEventWith(SCROLL_COMPLETE);
    }
}

void Scroller::setScrollPosition(int axis, float value)
{
    // An unchanged position sends no SCROLL event.
    if (position_[axis] == value) {
        return;
    }
    position_[axis] = value;
    layoutViewPort();
    updateScrollBar();
    onScrollPositionChanged();
    dispatchEventWith(SCROLL);
}

void Scroller::layoutViewPort()
{
    // Rounds only where the content is drawn; position_ keeps its fraction, so slow movement still
    // adds up.
    const float h = snapToPixels_ ? std::round(position_[0]) : position_[0];
    const float v = snapToPixels_ ? std::round(position_[1]) : position_[1];
    viewPort_->setPosition(-h, -v);
}

void Scroller::updateScrollBar()
{
    if (background_) {
        detail::resizeSkin(*background_, actualWidth(), actualHeight());
    }
    const float size = Theme::look().scrollBarSize;
    for (int axis = 0; axis < 2; ++axis) {
        DisplayObject* thumb = thumbs_[axis].get();
        // The thumbs do not exist until initialize() has run.
        if (thumb == nullptr) {
            continue;
        }
        const float view = axis == 1 ? actualHeight() : actualWidth();
        // Requiring max_ above 0 also protects the division for ratio below.
        const bool shown =
            barMode_ != ScrollBarDisplayMode::None && max_[axis] > 0 && view > 0 && barAlpha_ > 0;
        thumb->setVisible(shown);
        if (!shown) {
            continue;
        }
        // The thumb takes the visible share of the track: a view of 300 with a limit of 600 gives
        // 300 * 300 / 900 = 100. At position 300 the ratio is 0.5, so it starts at 0.5 * (300 -
        // 100) = 100.
        const float length = std::max(kMinimumThumb, view * view / (view + max_[axis]));
        const float ratio = std::clamp(position_[axis] / max_[axis], 0.0F, 1.0F);
        thumb->setAlpha(barAlpha_);
        if (axis == 1) {
            detail::resizeSkin(*thumb, size, length);
            thumb->setPosition(actualWidth() - size - 2, ratio * (view - length));
        } else {
            detail::resizeSkin(*thumb, length, size);
            thumb->setPosition(ratio * (view - length), actualHeight() - size - 2);
        }
    }
}

void Scroller::dispose()
{
    // Both listeners capture this scroller, so they are released before the base class is
    // disposed.
    touchListener_.reset();
    frameListener_.reset();
    Component::dispose();
}

} // namespace vesk::engine
