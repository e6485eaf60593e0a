/*
 * Edits a node's ordered child list: null and the node itself are ignored, and a child added again
 * moves to the end.
 */
#include "engine/overlay/OverlayObject.hpp"

#include <algorithm>

namespace vesk::engine {

void OverlayObject::addChild(std::shared_ptr<OverlayObject> child)
{
    if (child && child.get() != this) {
        removeChild(*child);
        children_.push_back(std::move(child));
    }
}

void OverlayObject::removeChild(const OverlayObject& child)
{
    std::erase_if(children_, [&child](const auto& c) { return c.get() == &child; });
}

} // namespace vesk::engine
