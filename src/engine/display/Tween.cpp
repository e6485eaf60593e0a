/*
 * Runs a tween as a clock that goes from minus the delay up to the total time. advanceTime()
 * splits the given seconds into runs; advanceRun() moves the clock and passes the elapsed ratio
 * through the curve, and apply() writes the result to the properties before the update callback
 * fires. The clock, the cycle number and the remaining repeat count carry the state between calls.
 * While setters run, applying_ is set and makes reset(), rewind() and animate() throw.
 */
#include "engine/display/Tween.hpp"

#include "engine/app/Error.hpp"

#include <algorithm>
#include <exception>

namespace vesk::engine {
namespace {

// Shortest run; a tween of length 0 therefore ends at its first advance.
constexpr double kMinTime = 0.0001;
// Bound on the runs one advance may finish, so a tiny endless tween cannot stall a frame.
constexpr int kMaxRunsPerAdvance = 1000;
// Rounding slack, so that N frames of 1/N s end a one-second run on frame N.
constexpr double kEpsilon = 1e-9;

} // namespace

Tween::Tween(double totalTime, std::string_view transition)
{
    reset(totalTime, transition);
}

Tween::Tween(double totalTime, Transition transition)
{
    reset(totalTime, std::move(transition));
}

void Tween::reset(double totalTime, std::string_view transition)
{
    // Looked up first, so an unknown name throws while the tween is still unchanged. The empty
    // Transition below selects the linear curve, which is then replaced.
    const auto curve = Transitions::get(transition);
    reset(totalTime, Transition());
    curve_ = curve;
}

void Tween::reset(double totalTime, Transition transition)
{
    checkNotApplying();
    custom_ = std::move(transition);
    curve_ = custom_ ? nullptr : Transitions::get(Transitions::LINEAR);
    properties_.clear();
    onStart_ = onUpdate_ = onRepeat_ = onComplete_ = nullptr;
    target_ = nullptr;
    totalTime_ = std::max(kMinTime, totalTime);
    currentTime_ = 0.0;
    delay_ = repeatDelay_ = 0.0;
    repeatCount_ = 1;
    currentCycle_ = -1;
    reverse_ = finished_ = false;
}

void Tween::checkNotApplying() const
{
    if (applying_) {
        throw Error("A tween cannot be changed from inside its own property setter");
    }
}

Tween& Tween::rewind()
{
    checkNotApplying();
    for (auto& property : properties_) {
        property.started = false;
    }
    currentTime_ = -delay_;
    currentCycle_ = -1;
    finished_ = false;
    return *this;
}

Tween& Tween::animate(Getter get, Setter set, double endValue)
{
    checkNotApplying();
    properties_.push_back(Property{std::move(get), std::move(set), 0.0, endValue, false});
    return *this;
}

Tween& Tween::animate(double& value, double endValue)
{
    // Both lambdas hold a reference, so the variable must outlive the tween's use of it.
    return animate([&value] { return value; }, [&value](double v) { value = v; }, endValue);
}

Tween& Tween::animate(float& value, double endValue)
{
    return animate([&value] { return static_cast<double>(value); },
                   [&value](double v) { value = static_cast<float>(v); }, endValue);
}

Tween& Tween::setDelay(double seconds)
{
    // Keeps the time already waited: with 0.2 s of a 0.5 s delay gone the clock is at -0.3, and a
    // new delay of 2 s puts it at -1.8.
    currentTime_ = currentTime_ + delay_ - seconds;
    delay_ = seconds;
    return *this;
}

Tween& Tween::setRepeatCount(int count)
{
    repeatCount_ = std::max(0, count);
    return *this;
}

Tween& Tween::setRepeatDelay(double seconds)
{
    repeatDelay_ = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::setReverse(bool reverse)
{
    reverse_ = reverse;
    return *this;
}

Tween& Tween::setTarget(const void* target)
{
    target_ = target;
    return *this;
}

Tween& Tween::onStart(Callback callback)
{
    onStart_ = std::move(callback);
    return *this;
}

Tween& Tween::onUpdate(Callback callback)
{
    onUpdate_ = std::move(callback);
    return *this;
}

Tween& Tween::onRepeat(Callback callback)
{
    onRepeat_ = std::move(callback);
    return *this;
}

Tween& Tween::onComplete(Callback callback)
{
    onComplete_ = std::move(callback);
    return *this;
}

bool Tween::isFinished() const
{
    return finished_;
}

double Tween::progress() const
{
    return std::clamp(currentTime_ / totalTime_, 0.0, 1.0);
}

void Tween::advanceTime(double seconds)
{
    double rest = seconds;
    // With a 1 s run repeated without a delay, 2.5 s leave 1.5, then 0.5, then 0, which ends the
    // loop.
    for (int runs = 0; rest > 0.0 && !finished_ && runs < kMaxRunsPerAdvance; ++runs) {
        rest = advanceRun(rest);
    }
}

double Tween::advanceRun(double seconds)
{
    const double previous = currentTime_;
    // While the clock is negative this includes the wait: at -0.5 in a 1 s run, 2 s leave a carry
    // of 0.5.
    const double restTime = totalTime_ - currentTime_;
    const double carry = seconds > restTime + kEpsilon ? seconds - restTime : 0.0;
    currentTime_ += seconds;
    if (currentTime_ >= totalTime_ - kEpsilon) {
        currentTime_ = totalTime_;
    }
    if (currentTime_ <= 0.0) {
        return 0.0; // still in the delay
    }
    // A repeat has already raised the cycle number, so onStart fires for the first run alone.
    if (currentCycle_ < 0 && previous <= 0.0) {
        ++currentCycle_;
        call(onStart_);
    }
    const double ratio = currentTime_ / totalTime_;
    const bool reversed = reverse_ && currentCycle_ % 2 == 1;
    const double r = reversed ? 1.0 - ratio : ratio;
    // A throwing setter or update callback must not keep the run from ending.
    std::exception_ptr error;
    try {
        apply(curve_ ? curve_(r) : custom_(r));
        call(onUpdate_);
    } catch (...) {
        error = std::current_exception();
    }
    // Read after the callbacks: an update callback may have reset the tween.
    const bool runEnded = previous < totalTime_ && currentTime_ >= totalTime_;
    if (runEnded) {
        // A count of 3 goes to 2, then 1, and the third run completes; 0 stays 0 and repeats on.
        // Clock, cycle and finished_ are set before the callbacks, so a reset() or rewind() made
        // there stands.
        if (repeatCount_ == 0 || repeatCount_ > 1) {
            currentTime_ = -repeatDelay_;
            ++currentCycle_;
            if (repeatCount_ > 1) {
                --repeatCount_;
            }
            if (!error) {
                call(onRepeat_);
            }
        } else {
            finished_ = true;
            if (!error) {
                call(onComplete_);
            }
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return carry;
}

void Tween::apply(double ratio)
{
    // Setters and getters may not change the property list meanwhile (checkNotApplying).
    applying_ = true;
    try {
        for (auto& property : properties_) {
            if (!property.started) {
                // Read once and kept over repeats, so later runs start from the same value. From
                // 10 to 20, a ratio of 0.25 sets 12.5.
                property.start = property.get();
                property.started = true;
            }
            property.set(property.start + (property.end - property.start) * ratio);
        }
    } catch (...) {
        applying_ = false;
        throw;
    }
    applying_ = false;
}

void Tween::call(const Callback& callback)
{
    if (callback) {
        // The callback may reset the tween and so clear the stored function; the copy keeps the
        // running one alive.
        const Callback copy = callback;
        copy();
    }
}

} // namespace vesk::engine
