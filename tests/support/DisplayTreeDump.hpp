#pragma once
// A text dump of a display subtree for tests: one line per object, indented by depth, with its
// name, a clip's linkage and frame label (or frame number), position, size in its parent's space
// and "hidden" for an invisible object.

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/timeline/MovieClip.hpp"

#include <cstdio>
#include <string>

namespace vesk::testing {

inline std::string formatNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::abs(v) < 1e-4 ? 0.0 : v);
    return text;
}

inline std::string frameOf(const engine::MovieClip& clip)
{
    for (const auto& [label, frame] : clip.player().def().labels) {
        if (frame == clip.currentFrame()) {
            return label;
        }
    }
    return "#" + std::to_string(clip.currentFrame());
}

// One object's own line, without indentation or line break.
inline std::string describeObject(const engine::DisplayObject& object)
{
    std::string line = object.name().empty() ? "-" : object.name();
    if (const auto* clip = dynamic_cast<const engine::MovieClip*>(&object)) {
        line += " [" + clip->linkage() + "@" + frameOf(*clip) + "]";
    }
    const auto box = object.bounds();
    line += " at " + formatNumber(object.x()) + "," + formatNumber(object.y()) + " size " +
            formatNumber(box.width) + "x" + formatNumber(box.height);
    if (!object.visible()) {
        line += " hidden";
    }
    return line;
}

inline void dumpInto(std::string& out, const engine::DisplayObject& object, int depth, int maxDepth)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + describeObject(object) + "\n";
    const auto* container = dynamic_cast<const engine::DisplayObjectContainer*>(&object);
    if (!container || depth >= maxDepth) {
        return;
    }
    for (const auto& child : container->children()) {
        dumpInto(out, *child, depth + 1, maxDepth);
    }
}

inline std::string dumpTree(const engine::DisplayObject& root, int maxDepth = 32)
{
    std::string out;
    dumpInto(out, root, 0, maxDepth);
    return out;
}

} // namespace vesk::testing
