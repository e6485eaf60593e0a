/*
 * Counts a turn down from outside calls to step, which takes the seconds from one pool at a time.
 * timerType_ names the pool that step drains, so evaluateType must run after a pool is filled or
 * emptied. timeUpdate turns the remaining seconds into a dial frame and a number, and _view_time
 * remembers the last number drawn so that an unchanged one is left alone. Changes of type and of
 * the last count reach the owner through callbacks, the larger turning points through events. The
 * display parts exist only between build, which create calls, and dispose.
 */
#include "vesk/chainbattle/ChainBattleTimer.hpp"

#include "vesk/chainbattle/NormalNumber.hpp"
#include "vesk/chainbattle/enum/ChainBattleTimerType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::chainbattle {
namespace {

constexpr float DIAL_CENTRE = 48;
constexpr float POP_UP_X = 60;
constexpr double PULSE_SECONDS = 0.5;
constexpr float PULSE_SCALE = 1.1F;

// An empty std::function throws when called, so the owner may leave a callback unset.
void call(const std::function<void()>& f)
{
    if (f) {
        f();
    }
}

} // namespace

ChainBattleTimer::ChainBattleTimer(std::shared_ptr<const engine::TimelineBundle> bundle,
                                   engine::ScheduleGroup& schedule, Owner owner)
    : bundle_(std::move(bundle)), schedule_(schedule), owner_(std::move(owner))
{
}

ChainBattleTimer::~ChainBattleTimer() = default;

std::shared_ptr<ChainBattleTimer>
ChainBattleTimer::create(std::shared_ptr<const engine::TimelineBundle> bundle,
                         engine::ScheduleGroup& schedule, Owner owner)
{
    auto timer = std::make_shared<ChainBattleTimer>(std::move(bundle), schedule, std::move(owner));
    timer->build();
    return timer;
}

void ChainBattleTimer::build()
{
    dial_ = BattleClips::create(*bundle_, "TimerMC");
    dial_->gotoAndStop(1);
    const auto box = dial_->localBounds();
    // With the pivot in the middle of the box, the pulse scales the dial about its centre and not
    // its corner.
    dial_->setPivot(box.x + box.width / 2, box.y + box.height / 2);
    dial_->setPosition(DIAL_CENTRE, DIAL_CENTRE);
    addChild(dial_);
    numberBox_ = std::make_shared<engine::DisplayObjectContainer>();
    numberBox_->setPosition(DIAL_CENTRE, DIAL_CENTRE);
    addChild(numberBox_);
    number_ = std::make_shared<NormalNumber>(bundle_);
    // timerType_ is still null, so this call gets through and runs blinkStop once, before create
    // has returned the timer.
    setTimerType(ChainBattleTimerType::Base);
}

std::shared_ptr<NormalNumber> ChainBattleTimer::number() const
{
    // number_ lives from build to dispose; having a parent is what marks it as shown.
    return number_ && number_->parentRaw() ? number_ : nullptr;
}

void ChainBattleTimer::setTime(double seconds)
{
    isTimeOver_ = false;
    _isMere = false;
    time_ = timeMax_ = seconds;
    // The type comes before the drawing because showNumber picks its scale and the owner's count
    // from it.
    evaluateType();
    timeUpdate(time_, timeMax_);
}

void ChainBattleTimer::addFever(double seconds)
{
    // Both values grow, so 3 seconds added to a pool with 1 of 3 left make it 4 of 6.
    feverTime_ += seconds;
    feverTimeMax_ += seconds;
    evaluateType();
    dispatchEventWith(FeverStart, true);
    timeUpdate(feverTime_, feverTimeMax_);
}

void ChainBattleTimer::addPoint(double seconds)
{
    auto popUp = BattleClips::create(*bundle_, "TimePlus");
    const auto main = BattleClips::child(*popUp, "main_mc");
    // The label holds a single digit: the seconds are cut to a whole number from 0 to 9, while the
    // pool below gets the full amount.
    BattleClips::child(*main, "number_mc")
        ->gotoAndStop(BattleClips::numberLabel(static_cast<int>(std::clamp(seconds, 0.0, 9.0))));
    popUp->setPosition(POP_UP_X, DIAL_CENTRE);
    addChild(popUp);
    engine::MovieClip* raw = popUp.get();
    BattleClips::playOnce(*popUp, "total", [raw] { raw->removeFromParent(true); });

    pointTime_ += seconds;
    pointTimeMax_ += seconds;
    evaluateType();
    timeUpdate(pointTime_, pointTimeMax_);
}

// The type is left as it is. If a fever was draining, the next step finds its pool empty and
// passes all its seconds on to the base time, which then ends the turn.
void ChainBattleTimer::end()
{
    feverTime_ = feverTimeMax_ = 0;
    pointTime_ = pointTimeMax_ = 0;
    time_ = 0;
}

void ChainBattleTimer::step(double seconds)
{
    if (isTimeOver_ || disposed()) {
        return;
    }
    if (timerType_ == &ChainBattleTimerType::Fever) {
        drainPool(feverTime_, feverTimeMax_, seconds, FeverEnd);
        return;
    }
    if (timerType_ == &ChainBattleTimerType::Point) {
        drainPool(pointTime_, pointTimeMax_, seconds, nullptr);
        return;
    }
    time_ -= seconds;
    timeUpdate(time_, timeMax_);
    // _isMere allows one pulse for each setTime. At exactly 5 seconds the pulse starts, though
    // evaluateType, which tests for less than 5, still says Base.
    if (!_isMere && time_ <= LIMIT_SECONDS) {
        _isMere = true;
        pulse();
    }
    if (time_ <= EMPTY_TOLERANCE) {
        hideNumber();
        isTimeOver_ = true;
        // Set directly, because evaluateType would answer Limit for a time this low and the
        // owner's blink would go on.
        setTimerType(ChainBattleTimerType::Base);
        dispatchEventWith(TimeOver, true);
        return;
    }
    evaluateType();
}

void ChainBattleTimer::drainPool(double& time, double& max, double seconds, const char* endEvent)
{
    time -= seconds;
    if (time > EMPTY_TOLERANCE) {
        timeUpdate(time, max);
        return;
    }
    // With 0.01 s left and a step of 0.03 s, time is -0.02 and 0.02 s go on to the next pool.
    const double overshoot = std::max(0.0, -time);
    // The maximum must be cleared too, since evaluateType selects a pool by its maximum.
    time = max = 0;
    evaluateType();
    // Runs even for an overshoot of 0, as it redraws the dial for the next pool. It may end the
    // turn, in which case TimeOver goes out before endEvent.
    step(overshoot);
    if (endEvent) {
        dispatchEventWith(endEvent, true);
    }
}

void ChainBattleTimer::evaluateType()
{
    if (feverTimeMax_ > 0) {
        _view_time = NO_COUNT;
        setTimerType(ChainBattleTimerType::Fever);
    } else if (pointTimeMax_ > 0) {
        _view_time = NO_COUNT;
        setTimerType(ChainBattleTimerType::Point);
    } else if (time_ < LIMIT_SECONDS) {
        // NO_COUNT forces a redraw: going from 5.0 to 4.97 leaves the number at 5, yet it must be
        // drawn again at the Limit scale and reported to the owner.
        _view_time = NO_COUNT;
        setTimerType(ChainBattleTimerType::Limit);
    } else {
        setTimerType(ChainBattleTimerType::Base);
    }
}

const ChainBattleTimerType& ChainBattleTimer::timerType() const
{
    return timerType_ ? *timerType_ : ChainBattleTimerType::Base;
}

void ChainBattleTimer::setTimerType(const ChainBattleTimerType& type)
{
    // Without a dial, before build or after dispose, the type stays unchanged and no callback
    // runs.
    if (timerType_ == &type || !dial_) {
        return;
    }
    timerType_ = &type;
    const auto background = BattleClips::child(*dial_, "bg_mc");
    if (&type == &ChainBattleTimerType::Limit) {
        // The nested clips of the background keep running; only its own playhead stops.
        background->playAll();
        background->gotoAndStop(type.name());
        call(owner_.blinkStart);
        return;
    }
    background->gotoAndStop(type.name());
    // Runs on every change to a type other than Limit, so the owner must accept it with no blink
    // running.
    call(owner_.blinkStop);
}

void ChainBattleTimer::timeUpdate(double v, double max)
{
    if (!dial_) {
        return;
    }
    // The ratio is the used share: 5 of 10 seconds give 0.5 * 12 + 1 = frame 7, a full pool frame
    // 1, an empty one frame 13.
    const double ratio = max > 0 ? (max - v) / max : 1.0;
    const int frame = static_cast<int>(std::clamp(ratio * (DIAL_FRAMES - 1) + 1, 1.0, double{DIAL_FRAMES}));
    if (dial_->currentFrame() != frame) {
        dial_->gotoAndStop(frame);
    }
    // Rounded up, so 0.2 s still reads 1; the cap keeps a shown number from equalling the NO_COUNT
    // mark.
    const auto shown = static_cast<std::int32_t>(std::clamp(std::ceil(v), 0.0, double{NO_COUNT - 1}));
    if (shown != _view_time) {
        _view_time = shown;
        showNumber(shown);
    }
}

void ChainBattleTimer::showNumber(std::int32_t value)
{
    const bool limit = timerType_ == &ChainBattleTimerType::Limit;
    number_->setValue(value);
    number_->setScale(limit ? 2.0F : 1.0F);
    const auto box = number_->localBounds();
    // The pivot is taken again after each new value, since the number's bounds can change with its
    // digits.
    number_->setPivot(box.x + box.width / 2, box.y + box.height / 2);
    if (!number_->parentRaw()) {
        numberBox_->addChild(number_);
    }
    if (owner_.setLastCount) {
        owner_.setLastCount(limit ? value : NO_COUNT);
    }
}

void ChainBattleTimer::hideNumber()
{
    if (number_->parentRaw()) {
        numberBox_->removeChild(*number_);
    }
}

void ChainBattleTimer::pulse()
{
    if (!pulse_) {
        const std::shared_ptr<engine::DisplayObject> dial = dial_;
        pulse_ = std::make_shared<engine::Tween>(PULSE_SECONDS);
        pulse_->animate(dial, &engine::DisplayObject::scaleX, &engine::DisplayObject::setScale, PULSE_SCALE)
            .setReverse(true);
    }
    // The one tween is rewound for reuse; with reverse set, the second of its two runs brings the
    // dial back to its size.
    pulse_->rewind().setRepeatCount(2);
    schedule_.add(pulse_);
}

void ChainBattleTimer::dispose()
{
    if (dial_) {
        schedule_.juggler().removeTweens(dial_.get());
    }
    // A hidden number has no parent, so disposing the container alone would not reach it.
    if (number_) {
        number_->dispose();
    }
    DisplayObjectContainer::dispose();
    pulse_.reset();
    dial_.reset();
    numberBox_.reset();
    number_.reset();
    bundle_.reset();
    timerType_ = nullptr;
}

} // namespace vesk::chainbattle
