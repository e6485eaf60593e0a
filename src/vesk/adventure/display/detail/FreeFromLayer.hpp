#pragma once
// Takes an actor's display object off its layer and frees it, leaving the slot empty first so that
// a callback of the disposal sees the actor as gone.

#include <memory>

namespace vesk::adventure::display::detail {

template <typename T>
void freeFromLayer(std::shared_ptr<T>& slot)
{
    if (!slot) {
        return;
    }
    const std::shared_ptr<T> object = std::move(slot);
    slot.reset();
    object->removeFromParent();
    object->dispose();
}

} // namespace vesk::adventure::display::detail
