#pragma once
// A scene: its paragraphs, then a choice, a jump or, with neither, the end of the story.

#include "vesk/adventure/scenario/JumpNode.hpp"
#include "vesk/adventure/scenario/PNode.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vesk::adventure::scenario {

// The options of every "select" of a scene, in order.
struct SelectNode {
    std::vector<OptionNode> options;

    [[nodiscard]] bool isLocked() const
    {
        return std::any_of(options.begin(), options.end(), [](const OptionNode& o) { return o.locked; });
    }
};

struct SceneNode {
    std::string id;
    std::vector<PNode> pList;
    // Present when the scene has a "select", even one without options.
    std::optional<SelectNode> select;
    // Read only when the scene has no "select".
    std::optional<JumpNode> jump;

    [[nodiscard]] bool hasSelectOptions() const { return select && !select->options.empty(); }
};

} // namespace vesk::adventure::scenario
