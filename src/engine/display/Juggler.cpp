#include "engine/display/Juggler.hpp"

#include <algorithm>

namespace vesk::engine {

void Juggler::add(std::shared_ptr<Animatable> object)
{
    if (object && object.get() != this && !contains(object.get())) {
        objects_.push_back(std::move(object));
    }
}

void Juggler::remove(const Animatable* object)
{
    // Slots are emptied, not erased, so an advance in progress keeps its positions.
    for (auto& slot : objects_) {
        if (slot && slot.get() == object) {
            slot.reset();
        }
    }
    compact();
}

bool Juggler::contains(const Animatable* object) const
{
    return object && std::any_of(objects_.begin(), objects_.end(),
                                 [object](const auto& slot) { return slot.get() == object; });
}

void Juggler::removeTweens(const void* target)
{
    if (!target) {
        return;
    }
    for (auto& slot : objects_) {
        if (const auto* tween = dynamic_cast<const Tween*>(slot.get()); tween && tween->target() == target) {
            slot.reset();
        }
    }
    compact();
}

bool Juggler::containsTweens(const void* target) const
{
    return target && std::any_of(objects_.begin(), objects_.end(), [target](const auto& slot) {
               const auto* tween = dynamic_cast<const Tween*>(slot.get());
               return tween && tween->target() == target;
           });
}

void Juggler::purge()
{
    for (auto& slot : objects_) {
        slot.reset();
    }
    compact();
}

std::shared_ptr<Tween> Juggler::tween(double totalTime, std::string_view transition)
{
    auto tween = std::make_shared<Tween>(totalTime, transition);
    add(tween);
    return tween;
}

std::shared_ptr<DelayedCall> Juggler::delayCall(DelayedCall::Callback callback, double delay)
{
    auto call = std::make_shared<DelayedCall>(std::move(callback), delay);
    add(call);
    return call;
}

std::shared_ptr<DelayedCall> Juggler::repeatCall(DelayedCall::Callback callback, double interval,
                                                 int repeatCount)
{
    auto call = std::make_shared<DelayedCall>(std::move(callback), interval, repeatCount);
    add(call);
    return call;
}

void Juggler::advanceTime(double seconds)
{
    if (seconds <= 0.0 || detached_) {
        return;
    }
    elapsed_ += seconds;
    ++advancing_;
    // Only what was there when the advance began moves; later additions sit past this count.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count && i < objects_.size(); ++i) {
        // The local reference keeps the object alive through callbacks that remove or purge it.
        const std::shared_ptr<Animatable> object = objects_[i];
        if (!object) {
            continue;
        }
        if (!object->isFinished()) {
            object->advanceTime(seconds);
        }
        if (object->isFinished() && i < objects_.size() && objects_[i] == object) {
            objects_[i].reset();
        }
    }
    --advancing_;
    compact();
}

std::size_t Juggler::size() const
{
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& slot) { return slot != nullptr; }));
}

void Juggler::compact()
{
    if (advancing_ == 0) {
        std::erase(objects_, nullptr);
    }
}

} // namespace vesk::engine
