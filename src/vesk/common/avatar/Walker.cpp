/*
 * Moves a figure by pairing one AnimePlayer with at most one current tween on a juggler it does
 * not own. walkTo() starts both, and the tween's completion stops the walk and then dispatches
 * ARRIVED. setIsWalking() is the switch between the walk labels and the face label, and it cancels
 * the tween when a walk stops. The walker must be held by a shared_ptr before walkTo() is called.
 */
#include "vesk/common/avatar/Walker.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/TouchEvent.hpp"
#include "engine/display/Tween.hpp"

#include <cmath>

namespace vesk::common {

Walker::Walker(std::shared_ptr<sspjplayer::Project> project, const sspjplayer::AnimePlayerContext& context,
               bool touchable, bool clip)
    : juggler_(context.juggler), touchable_(touchable)
{
    player_ = std::make_shared<sspjplayer::AnimePlayer>(std::move(project), context, touchable);
    addChild(player_);
    player_->setIsRepeatMode(true);
    player_->start();
    player_->repeatLabel(WAIT_LABEL);
    setPivot(PIVOT.x, PIVOT.y);
    if (clip) {
        setClipRect(CLIP);
    }
    if (touchable) {
        touch_ =
            addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& event) { onTouch(event); });
    }
}

Walker::~Walker() = default;

void Walker::walkTo(engine::Point point, double duration)
{
    // The magnitude keeps the size whatever the current facing: at scale 0.5 and x 100, a walk to
    // 200 sets -0.5 and a later one to 40 sets 0.5.
    const float magnitude = std::abs(scaleX());
    setScaleX(x() <= point.x ? -magnitude : magnitude);
    // setIsWalking ignores an unchanged value, so switching off first is what removes a running
    // tween and restarts the walk animation.
    setIsWalking(false);
    setIsWalking(true);
    auto tween = std::make_shared<engine::Tween>(duration, engine::Transitions::LINEAR);
    const auto self = shared_from_this();
    tween->animate(self, &engine::DisplayObject::x, &engine::DisplayObject::setX, point.x);
    tween->animate(self, &engine::DisplayObject::y, &engine::DisplayObject::setY, point.y);
    // Used for identity only; a shared pointer to the tween inside its own callback would keep it
    // alive in a cycle.
    const engine::Tween* own = tween.get();
    const std::weak_ptr<engine::DisplayObject> weak = self;
    tween->onComplete([this, weak, own] {
        const auto alive = weak.lock();
        if (!alive || tween_.get() != own) {
            return;
        }
        // Stopped before the event, so that a listener may call walkTo() at once; in the other
        // order this call would cancel the new walk.
        setIsWalking(false);
        dispatchEventWith(ARRIVED);
    });
    tween_ = tween;
    juggler_->add(tween);
}

void Walker::moveTo(engine::Point point)
{
    setPosition(point.x, point.y);
}

void Walker::setFrameLabel(const std::string& label)
{
    frameLabel_ = label;
    player_->repeatLabel(label);
    onFaceChanged(label);
}

void Walker::setIsWalking(bool walking)
{
    if (walking == isWalking_) {
        return;
    }
    isWalking_ = walking;
    if (walking) {
        player_->repeatLabel2Label(WALK_START_LABEL, 0, WALK_LOOP_LABEL, 0);
        onStartWaking();
        return;
    }
    // Leaving walking early drops the tween here, so no "arrived" follows.
    if (tween_) {
        juggler_->remove(tween_.get());
        tween_.reset();
    }
    onStopWaking();
    player_->repeatLabel(frameLabel_);
    onFaceChanged(frameLabel_);
}

void Walker::pause()
{
    player_->pause();
    // tween_ is kept, so that resume() can put the same tween back.
    if (tween_) {
        juggler_->remove(tween_.get());
    }
}

void Walker::resume()
{
    player_->play();
    if (tween_ && isWalking_) {
        juggler_->add(tween_);
    }
}

void Walker::dispose()
{
    if (disposed()) {
        return;
    }
    if (tween_) {
        juggler_->remove(tween_.get());
        tween_.reset();
    }
    touch_.reset();
    DisplayObjectContainer::dispose();
}

void Walker::onTouch(engine::Event& event)
{
    const auto* touchEvent = dynamic_cast<engine::TouchEvent*>(&event);
    const auto* touch = touchEvent ? touchEvent->touch(*this, engine::TouchPhase::Began) : nullptr;
    if (touch && touchable_) {
        dispatchEventWith(TOUCHED, false, id_);
    }
}

} // namespace vesk::common
