#pragma once
// Sizing of skins inside the kit: a three-slice image keeps its caps, anything else is scaled.

#include "engine/ui/ThreeSliceImage.hpp"

namespace vesk::engine::detail {

inline void resizeSkin(DisplayObject& skin, float width, float height)
{
    if (auto* slices = dynamic_cast<ThreeSliceImage*>(&skin)) {
        slices->setSize(width, height);
        return;
    }
    skin.setScaleX(1);
    skin.setScaleY(1);
    const Rectangle natural = skin.bounds();
    skin.setScaleX(natural.width > 0 ? width / natural.width : 1);
    skin.setScaleY(natural.height > 0 ? height / natural.height : 1);
}

} // namespace vesk::engine::detail
