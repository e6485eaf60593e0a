#include "engine/display/Juggler.hpp"

#include <algorithm>
#include <exception>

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
            drop(slot);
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
            drop(slot);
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
        drop(slot);
    }
    compact();
}

void Juggler::drop(std::shared_ptr<Animatable>& slot)
{
    if (slot && advancing_ > 0) {
        // Whatever runs now may belong to it: it dies after the advance.
        dropped_.push_back(std::move(slot));
    }
    slot.reset();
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
    // One object's failure does not hold up the others; the first error is passed on afterwards.
    std::exception_ptr firstError;
    // Only what was there when the advance began moves; later additions sit past this count.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count && i < objects_.size(); ++i) {
        // Removal during the advance parks objects in dropped_, so this pointer stays valid.
        Animatable* const object = objects_[i].get();
        if (!object) {
            continue;
        }
        try {
            if (!object->isFinished()) {
                object->advanceTime(seconds);
            }
        } catch (...) {
            if (!firstError) {
                firstError = std::current_exception();
            }
        }
        if (object->isFinished() && i < objects_.size() && objects_[i].get() == object) {
            drop(objects_[i]);
        }
    }
    --advancing_;
    compact();
    if (advancing_ == 0 && !dropped_.empty()) {
        // Released from a local: their destructors may call back into this juggler. The two
        // buffers take turns, so that a steady run of drops allocates nothing.
        std::vector<std::shared_ptr<Animatable>> released;
        released.swap(dropped_);
        dropped_.swap(spareDropped_);
        released.clear();
        if (released.capacity() > spareDropped_.capacity()) {
            spareDropped_.swap(released);
        }
    }
    if (firstError) {
        std::rethrow_exception(firstError);
    }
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
