#pragma once
// An owner's share of the scheduler: the tweens and delayed calls a screen or dialog starts through
// it are cancelled together by cancelAll() or by the group's destruction. A callback may destroy
// the group that runs it.

#include "engine/display/Juggler.hpp"

#include <memory>

namespace vesk::engine {

class ScheduleGroup {
public:
    // Schedules the group's own juggler inside the parent; the parent need not outlive the group.
    explicit ScheduleGroup(Juggler& parent);
    ScheduleGroup(ScheduleGroup&&) noexcept = default;
    ScheduleGroup& operator=(ScheduleGroup&& other) noexcept;
    ScheduleGroup(const ScheduleGroup&) = delete;
    ScheduleGroup& operator=(const ScheduleGroup&) = delete;
    ~ScheduleGroup();

    std::shared_ptr<Tween> tween(double totalTime, std::string_view transition = Transitions::LINEAR);
    std::shared_ptr<DelayedCall> delayCall(DelayedCall::Callback callback, double delay);
    std::shared_ptr<DelayedCall> repeatCall(DelayedCall::Callback callback, double interval,
                                            int repeatCount = 0);
    void add(std::shared_ptr<Animatable> object);
    void remove(const Animatable* object);
    [[nodiscard]] bool contains(const Animatable* object) const;

    // Cancels everything the group holds; the group stays usable.
    void cancelAll();
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] Juggler& juggler() { return *juggler_; }

private:
    void release();
    std::shared_ptr<Juggler> juggler_;
};

} // namespace vesk::engine
