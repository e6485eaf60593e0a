/*
 * Finds an effect's animation and sound by scanning its children in document order.
 */
#include "vesk/adventure/scenario/EffectNode.hpp"

namespace vesk::adventure::scenario {

std::shared_ptr<const AnimationNode> EffectNode::getAnimationNode() const
{
    for (const auto& child : children) {
        if (child->isAnimation()) {
            // The cast is unchecked and relies on the kind: AnimationNode and CastNode construct
            // themselves with the two kinds accepted above.
            return std::static_pointer_cast<const AnimationNode>(child);
        }
    }
    return nullptr;
}

std::shared_ptr<const SoundNode> EffectNode::getSoundNode() const
{
    for (const auto& child : children) {
        if (child->kind() == Kind::Sound) {
            return std::static_pointer_cast<const SoundNode>(child);
        }
    }
    return nullptr;
}

} // namespace vesk::adventure::scenario
