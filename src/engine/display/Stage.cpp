/*
 * Turns window input into touch and key events and sends the frame event through the display tree.
 * Touch input is mapped to stage coordinates, matched to a touch by id and dispatched to the
 * object that touch targets, while key events go to the stage itself. A frame walks a kept list of
 * listeners, rebuilt only when the tree marked it dirty, and then runs the calls queued by
 * callAfterFrame(). Listeners may change the tree, send touches or start another frame, so the
 * dispatch code works on copies and holds its targets alive.
 */
#include "engine/display/Stage.hpp"

#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Touch.hpp"
#include "engine/display/TouchEvent.hpp"

#include <algorithm>

namespace vesk::engine {

namespace {

// Walks depth first and adds a parent before its children. The kept list is filled with weak
// pointers so that it prolongs no object's life; the list of a nested frame holds shared ones.
template <typename Pointer>
void collectFrameListeners(DisplayObject& object, std::vector<Pointer>& out)
{
    if (object.hasEventListener(DisplayObject::ENTER_FRAME)) {
        out.push_back(object.shared_from_this());
    }
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) {
            collectFrameListeners(*child, out);
        }
    }
}

} // namespace

Stage::Stage(float width, float height) : stageWidth_(width), stageHeight_(height)
{
    // Until setWindowSize() is called, window and stage coordinates coincide.
    viewport_ = {0, 0, width, height};
}

Stage::~Stage() = default;

// The smaller ratio wins so that the whole stage stays visible. A 640 x 1136 stage in a 1280 x
// 1136 window has ratios 2 and 1, so it keeps its size and starts at x = 320.
Rectangle Stage::fitViewport(float stageWidth, float stageHeight, float windowWidth, float windowHeight)
{
    const float scale = std::min(windowWidth / stageWidth, windowHeight / stageHeight);
    const float w = stageWidth * scale;
    const float h = stageHeight * scale;
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

void Stage::setWindowSize(float width, float height)
{
    viewport_ = fitViewport(stageWidth_, stageHeight_, width, height);
}

// Inverse of the viewport fit. With a viewport at x = 320 and scale 1, window x 330 becomes stage
// x 10; points in the side bars map outside the stage and are not clamped.
Point Stage::windowToStage(Point window) const
{
    return {(window.x - viewport_.x) * stageWidth_ / viewport_.width,
            (window.y - viewport_.y) * stageHeight_ / viewport_.height};
}

void Stage::touchAtWindow(int id, TouchPhase phase, Point window)
{
    touchAt(id, phase, windowToStage(window));
}

void Stage::touchAt(int id, TouchPhase phase, Point stagePoint)
{
    auto hitAt = [this](Point p) -> std::shared_ptr<DisplayObject> {
        DisplayObject* hit = hitTest(p, true);
        return hit ? hit->shared_from_this() : nullptr;
    };
    if (phase == TouchPhase::Hover) {
        if (!hover_) {
            hover_ = std::make_shared<Touch>(id);
            // Moving twice makes the previous position equal the current one, so a new hover shows
            // no jump from the default point.
            hover_->moveTo(stagePoint);
        }
        hover_->moveTo(stagePoint);
        hover_->setPhase(TouchPhase::Hover);
        const auto old = hover_->target();
        const auto now = hitAt(stagePoint);
        hover_->setTarget(now);
        // The object the pointer left is told too. The hover already has its new target, so the
        // old object finds no hover on itself in the event.
        if (old && old != now) {
            dispatchTouches(*old);
        }
        if (now) {
            dispatchTouches(*now);
        }
        return;
    }
    const auto it =
        std::find_if(touches_.begin(), touches_.end(), [id](const auto& t) { return t->id() == id; });
    std::shared_ptr<Touch> touch = it == touches_.end() ? nullptr : *it;
    if (phase == TouchPhase::Began) {
        // A press turns the hovering pointer into a touch; keeping both would report the same id
        // twice.
        if (hover_ && hover_->id() == id) {
            hover_.reset();
        }
        if (!touch) {
            touch = std::make_shared<Touch>(id);
            touches_.push_back(touch);
        }
        // As for a new hover, the second move sets the previous position to the starting point.
        // This also covers a Began for an id that is already tracked.
        touch->moveTo(stagePoint);
        touch->moveTo(stagePoint);
        touch->setTarget(hitAt(stagePoint));
    } else if (!touch) {
        // A move or end without a beginning has no target and is ignored.
        return;
    } else {
        touch->moveTo(stagePoint);
    }
    // Only the touch being reported carries a fresh phase. Without this, a second finger's event
    // would show the first finger as still beginning or moving.
    for (const auto& other : touches_) {
        other->setPhase(TouchPhase::Stationary);
    }
    touch->setPhase(phase);
    if (const auto target = touch->target()) {
        dispatchTouches(*target);
    }
    // Removed after the dispatch so that listeners still see the ended touch. It is erased by
    // value because a listener may have changed the vector, which would invalidate the iterator
    // found above.
    if (phase == TouchPhase::Ended) {
        std::erase(touches_, touch);
    }
}

void Stage::dispatchTouches(DisplayObject& target)
{
    // A copy, since a listener may feed in more touches while the event is under way. The Touch
    // objects themselves are shared, so their phases and positions are not frozen.
    auto list = touches_;
    if (hover_) {
        list.push_back(hover_);
    }
    const auto keep = target.shared_from_this();
    TouchEvent event(std::move(list));
    keep->dispatchEvent(event);
}

void Stage::keyDown(std::uint32_t keyCode)
{
    KeyboardEvent event(KeyboardEvent::KEY_DOWN, keyCode);
    dispatchEvent(event);
}

void Stage::keyUp(std::uint32_t keyCode)
{
    KeyboardEvent event(KeyboardEvent::KEY_UP, keyCode);
    dispatchEvent(event);
}

void Stage::advanceTime(double seconds)
{
    if (dispatchingFrame_) {
        // A frame started from a frame listener: the kept list is in use, so walk the tree.
        std::vector<std::shared_ptr<DisplayObject>> listeners;
        collectFrameListeners(*this, listeners);
        for (const auto& object : listeners) {
            if (object->stage() == this) {
                object->dispatchEventWith(ENTER_FRAME, false, seconds);
            }
        }
        return;
    }
    if (frameListenersDirty_) {
        frameListenersDirty_ = false;
        frameListeners_.clear();
        collectFrameListeners(*this, frameListeners_);
    }
    {
        // The list stays as it is until the next frame; changes made by listeners only mark it.
        dispatchingFrame_ = true;
        // Clears the flag even if a listener throws; left set, it would make callAfterFrame()
        // queue outside a frame.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{dispatchingFrame_};
        const std::uint64_t changes = frameListenerChanges_;
        for (const auto& entry : frameListeners_) {
            const auto object = entry.lock();
            // While nothing changed, every object of the list is still on the stage.
            if (object && (changes == frameListenerChanges_ || object->stage() == this)) {
                object->dispatchEventWith(ENTER_FRAME, false, seconds);
            }
        }
    }
    // Calls queued meanwhile; those they make run at once.
    for (std::size_t i = 0; i < afterFrame_.size(); ++i) {
        const auto call = std::move(afterFrame_[i]);
        if (call) {
            call();
        }
    }
    afterFrame_.clear();
}

void Stage::callAfterFrame(std::function<void()> call)
{
    if (dispatchingFrame_) {
        afterFrame_.push_back(std::move(call));
    } else {
        call();
    }
}

Rectangle Stage::localBounds() const
{
    return {0, 0, stageWidth_, stageHeight_};
}

// Children come first; the stage catches what they miss within its bounds, so touches on the
// background still have a target. Outside the bounds the result can be null, and such a touch is
// tracked but dispatched to nobody.
DisplayObject* Stage::hitTest(Point local, bool forTouch)
{
    if (DisplayObject* hit = DisplayObjectContainer::hitTest(local, forTouch)) {
        return hit;
    }
    return Rectangle{0, 0, stageWidth_, stageHeight_}.contains(local) ? this : nullptr;
}

} // namespace vesk::engine
