#pragma once
// Finding a named part of a control's player: part players are containers named after their part.

#include "engine/display/DisplayObjectContainer.hpp"

#include <memory>
#include <string>

namespace vesk::quest::detail {

// The first container of that name below `root`, depth first; null when none.
inline std::shared_ptr<engine::DisplayObjectContainer> findPart(const engine::DisplayObjectContainer& root,
                                                                const std::string& name)
{
    for (const auto& child : root.children()) {
        auto container = std::dynamic_pointer_cast<engine::DisplayObjectContainer>(child);
        if (!container) {
            continue;
        }
        if (container->name() == name) {
            return container;
        }
        if (auto found = findPart(*container, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace vesk::quest::detail
