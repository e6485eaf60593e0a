#pragma once
// The board's question "which sphere is under the finger": the sphere layer's children, topmost
// first, each answering with its own round test, so that an invisible, faded or untouchable
// sphere (one playing its last sequence, say) is found as well. Callers decide by `enabled`.

#include "engine/display/Point.hpp"

#include <memory>

namespace vesk::engine {
class DisplayObjectContainer;
}

namespace vesk::chainbattle {

class ISphere;
class NormalSphere;

class SphereLookup {
public:
    SphereLookup() = delete;

    // The topmost sphere under a point of the layer's space, or null.
    [[nodiscard]] static std::shared_ptr<ISphere> topmost(const engine::DisplayObjectContainer& layer,
                                                          engine::Point point);
    // The same for normal spheres only: a special sphere on top gives null.
    [[nodiscard]] static std::shared_ptr<NormalSphere>
    topmostNormal(const engine::DisplayObjectContainer& layer, engine::Point point);
};

} // namespace vesk::chainbattle
