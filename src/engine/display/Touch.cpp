/*
 * Converts a touch's stage positions into an object's own space on request; the target is held
 * weakly, so isTouching() is false once it has been destroyed.
 */
#include "engine/display/Touch.hpp"

#include "engine/display/DisplayObject.hpp"

namespace vesk::engine {

Point Touch::location(const DisplayObject& space) const
{
    return space.globalToLocal(global_);
}

Point Touch::previousLocation(const DisplayObject& space) const
{
    return space.globalToLocal(previous_);
}

bool Touch::isTouching(const DisplayObject& object) const
{
    const auto t = target_.lock();
    return t && object.isAncestorOf(*t);
}

} // namespace vesk::engine
