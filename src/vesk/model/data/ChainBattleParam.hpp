#pragma once
// The loaded battle resources and the party's skill points of one quest, so that later battles
// reuse them. Once a resource is stored here the record owns it, and dispose releases it.

#include "vesk/model/data/ITimelineBundle.hpp"

#include <cstdint>
#include <memory>

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::model {

class ChainBattleParam {
public:
    // Disposes and clears the bundle, the asset manager and the sound assets, in this order;
    // a second call does nothing.
    void dispose();

    // Skill points the next battle starts with.
    std::int32_t skillPoint = 0;
    // Spheres, numbers, gauges and effects; the result screens play from it too.
    std::shared_ptr<ITimelineBundle> timelineBundle;
    // Background images, particles and the like.
    std::shared_ptr<utils::IAssetManager> assetManager;
    std::shared_ptr<utils::IAssetManager> soundAssets;
};

} // namespace vesk::model
