#pragma once
// Moves numeric properties from their values at the start to end values over a time, along a named
// transition; with a start delay, repeats (0 = without end), every second run reversed on request,
// and callbacks. A tween of length 0 ends at its first advance.

#include "engine/display/Animatable.hpp"
#include "engine/display/Transitions.hpp"

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vesk::engine {

class Tween : public Animatable {
public:
    using Getter = std::function<double()>;
    using Setter = std::function<void(double)>;
    using Callback = std::function<void()>;

    explicit Tween(double totalTime, std::string_view transition = Transitions::LINEAR);
    Tween(double totalTime, Transition transition);

    // Starts over with a new length and transition, dropping properties and callbacks. Neither this
    // nor animate() may be called from inside one of the tween's own property setters (Error).
    void reset(double totalTime, std::string_view transition = Transitions::LINEAR);
    void reset(double totalTime, Transition transition);

    // Starts the same runs over, keeping properties, settings and callbacks: the start values are
    // read again when the delay has passed. The repeat count counts down as runs end; set it again.
    // Reusing a tween this way allocates nothing.
    Tween& rewind();

    // Adds a property; its start value is read when the delay has passed.
    Tween& animate(Getter get, Setter set, double endValue);
    Tween& animate(double& value, double endValue);
    Tween& animate(float& value, double endValue);
    // A property of a shared object through its getter and setter; does nothing once the object is gone.
    template <typename T, typename V, typename Arg>
    Tween& animate(const std::shared_ptr<T>& object, V (T::*get)() const, void (T::*set)(Arg),
                   double endValue)
    {
        if (!target_) {
            target_ = object.get();
        }
        const std::weak_ptr<T> weak = object;
        return animate(
            [weak, get]() -> double {
                const auto locked = weak.lock();
                return locked ? static_cast<double>(((*locked).*get)()) : 0.0;
            },
            [weak, set](double v) {
                if (const auto locked = weak.lock()) {
                    ((*locked).*set)(static_cast<std::remove_cvref_t<Arg>>(v));
                }
            },
            endValue);
    }

    Tween& setDelay(double seconds);
    // Number of runs; 0 repeats without end.
    Tween& setRepeatCount(int count);
    Tween& setRepeatDelay(double seconds);
    // When set, every second run goes backwards.
    Tween& setReverse(bool reverse);
    // Identity used by Juggler::removeTweens; set automatically by the shared-object animate().
    Tween& setTarget(const void* target);

    Tween& onStart(Callback callback);
    Tween& onUpdate(Callback callback);
    Tween& onRepeat(Callback callback);
    Tween& onComplete(Callback callback);

    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override;

    [[nodiscard]] double totalTime() const { return totalTime_; }
    [[nodiscard]] double currentTime() const { return currentTime_; }
    [[nodiscard]] double delay() const { return delay_; }
    [[nodiscard]] int repeatCount() const { return repeatCount_; }
    [[nodiscard]] bool reverse() const { return reverse_; }
    [[nodiscard]] const void* target() const { return target_; }
    // Elapsed part of the current run, 0..1, before the transition.
    [[nodiscard]] double progress() const;
    [[nodiscard]] double endValue(std::size_t property) const { return properties_.at(property).end; }

private:
    struct Property {
        Getter get;
        Setter set;
        double start = 0.0;
        double end = 0.0;
        bool started = false;
    };
    // Advances within one run; returns the time left over past the run's end.
    double advanceRun(double seconds);
    void apply(double ratio);
    void checkNotApplying() const;
    static void call(const Callback& callback);

    // Named curves are called directly; custom ones through the function.
    TransitionFunction curve_ = nullptr;
    Transition custom_;
    std::vector<Property> properties_;
    Callback onStart_, onUpdate_, onRepeat_, onComplete_;
    const void* target_ = nullptr;
    double totalTime_ = 0.0;
    double currentTime_ = 0.0;
    double delay_ = 0.0;
    double repeatDelay_ = 0.0;
    int repeatCount_ = 1;
    int currentCycle_ = -1;
    bool reverse_ = false;
    bool finished_ = false;
    bool applying_ = false;
};

} // namespace vesk::engine
