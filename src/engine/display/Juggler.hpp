#pragma once
// The per-frame scheduler: advances tweens, delayed calls and nested jugglers each frame, and drops
// them once finished. Safe against callbacks that add, remove or purge while it advances; what is
// added during an advance starts moving at the next one. An error thrown by one object's callback
// leaves the advance after all the others moved.

#include "engine/display/Animatable.hpp"
#include "engine/display/DelayedCall.hpp"
#include "engine/display/Tween.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace vesk::engine {

class Juggler : public Animatable {
public:
    Juggler() = default;
    Juggler(const Juggler&) = delete;
    Juggler& operator=(const Juggler&) = delete;

    // Adding what is already scheduled does nothing.
    void add(std::shared_ptr<Animatable> object);
    // Takes it out without finishing it; it may be added again later.
    void remove(const Animatable* object);
    [[nodiscard]] bool contains(const Animatable* object) const;
    // Removes every tween whose target is the given one.
    void removeTweens(const void* target);
    [[nodiscard]] bool containsTweens(const void* target) const;
    // Removes everything.
    void purge();

    // Convenience: made, scheduled and returned for the caller to configure before the next frame.
    std::shared_ptr<Tween> tween(double totalTime, std::string_view transition = Transitions::LINEAR);
    std::shared_ptr<DelayedCall> delayCall(DelayedCall::Callback callback, double delay);
    // Calls every interval seconds; a repeat count of 0 repeats without end.
    std::shared_ptr<DelayedCall> repeatCall(DelayedCall::Callback callback, double interval,
                                            int repeatCount = 0);

    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override { return detached_; }
    // Marks this juggler finished, so a parent juggler drops it; used by ScheduleGroup.
    void detach() { detached_ = true; }

    [[nodiscard]] double elapsedTime() const { return elapsed_; }
    [[nodiscard]] std::size_t size() const;

private:
    void compact();
    void drop(std::shared_ptr<Animatable>& slot);

    std::vector<std::shared_ptr<Animatable>> objects_;
    std::vector<std::shared_ptr<Animatable>> dropped_;
    std::vector<std::shared_ptr<Animatable>> spareDropped_;
    double elapsed_ = 0.0;
    int advancing_ = 0;
    bool detached_ = false;
};

} // namespace vesk::engine
