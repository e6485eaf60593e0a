/*
 * Gives an owner a private juggler nested in a parent one, so everything scheduled through the
 * group can be dropped together. The scheduling and query methods forward to that juggler without
 * a null check; a group that was moved from holds none, so it may only be destroyed or assigned
 * to.
 */
#include "engine/display/ScheduleGroup.hpp"

namespace vesk::engine {

ScheduleGroup::ScheduleGroup(Juggler& parent) : juggler_(std::make_shared<Juggler>())
{
    parent.add(juggler_);
}

ScheduleGroup& ScheduleGroup::operator=(ScheduleGroup&& other) noexcept
{
    if (this != &other) {
        // Ends this group's own calls before taking over the other's. The self check above matters
        // because release() would purge the very calls being kept.
        release();
        juggler_ = std::move(other.juggler_);
    }
    return *this;
}

ScheduleGroup::~ScheduleGroup()
{
    release();
}

void ScheduleGroup::release()
{
    // Null after a move, which leaves nothing to release.
    if (juggler_) {
        juggler_->purge();
        juggler_->detach();
        juggler_.reset();
    }
}

std::shared_ptr<Tween> ScheduleGroup::tween(double totalTime, std::string_view transition)
{
    return juggler_->tween(totalTime, transition);
}

std::shared_ptr<DelayedCall> ScheduleGroup::delayCall(DelayedCall::Callback callback, double delay)
{
    return juggler_->delayCall(std::move(callback), delay);
}

std::shared_ptr<DelayedCall> ScheduleGroup::repeatCall(DelayedCall::Callback callback, double interval,
                                                       int repeatCount)
{
    return juggler_->repeatCall(std::move(callback), interval, repeatCount);
}

void ScheduleGroup::add(std::shared_ptr<Animatable> object)
{
    juggler_->add(std::move(object));
}

void ScheduleGroup::remove(const Animatable* object)
{
    juggler_->remove(object);
}

bool ScheduleGroup::contains(const Animatable* object) const
{
    return juggler_->contains(object);
}

void ScheduleGroup::cancelAll()
{
    juggler_->purge();
}

std::size_t ScheduleGroup::size() const
{
    return juggler_->size();
}

} // namespace vesk::engine
