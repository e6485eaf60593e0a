#pragma once
// An effect declaration: an animation played by "play", with the sound that plays beside it.
// Its children are declarations of their own, kept in document order.

#include "vesk/adventure/scenario/ResourceNode.hpp"

#include <memory>
#include <vector>

namespace vesk::adventure::scenario {

class EffectNode final : public ResourceNode {
public:
    using Children = std::vector<std::shared_ptr<const ResourceNode>>;

    EffectNode(std::string id, Children children)
        : ResourceNode(Kind::Effect, std::move(id), {}), children(std::move(children))
    {
    }

    // The first animation or cast child, or null.
    [[nodiscard]] std::shared_ptr<const AnimationNode> getAnimationNode() const;
    // The first sound child, or null.
    [[nodiscard]] std::shared_ptr<const SoundNode> getSoundNode() const;

    Children children;
};

} // namespace vesk::adventure::scenario
