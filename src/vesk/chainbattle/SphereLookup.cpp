/*
 * Walks a layer's children from last to first, since later children are drawn above earlier ones,
 * and returns the first sphere that accepts the point.
 */
#include "vesk/chainbattle/SphereLookup.hpp"

#include "vesk/chainbattle/NormalSphere.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

namespace vesk::chainbattle {

std::shared_ptr<ISphere> SphereLookup::topmost(const engine::DisplayObjectContainer& layer,
                                               engine::Point point)
{
    const auto& children = layer.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto sphere = std::dynamic_pointer_cast<ISphere>(*it);
        // The inverse matrix takes the point into the sphere's own coordinates: for an unturned,
        // unscaled sphere at (100, 100), the point (130, 100) becomes (30, 0).
        if (sphere && sphere->hitsPoint((*it)->transformationMatrix().inverted().transform(point))) {
            return sphere;
        }
    }
    return nullptr;
}

std::shared_ptr<NormalSphere> SphereLookup::topmostNormal(const engine::DisplayObjectContainer& layer,
                                                          engine::Point point)
{
    return std::dynamic_pointer_cast<NormalSphere>(topmost(layer, point));
}

} // namespace vesk::chainbattle
