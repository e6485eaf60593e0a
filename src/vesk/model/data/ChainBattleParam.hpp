#pragma once
// The loaded battle resources and the party's skill points of one quest, so that later battles
// reuse them. Once a resource is stored here the record owns it: dispose releases it, and so does
// the record's end, so the last holder of the record releases each resource once.

#include "vesk/model/data/ITimelineBundle.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::model {

class ChainBattleParam {
public:
    // Takes its sound layer off whoever plays from it, before the layer is disposed.
    using SoundRelease = std::function<void(const utils::IAssetManager& sounds)>;

    ChainBattleParam() = default;
    ChainBattleParam(const ChainBattleParam&) = delete;
    ChainBattleParam& operator=(const ChainBattleParam&) = delete;
    // Runs dispose.
    ~ChainBattleParam();

    // Disposes and clears the bundle, the asset manager and the sound assets, in this order (the
    // sound assets after the release step); a second call does nothing.
    void dispose();

    // Skill points the next battle starts with.
    std::int32_t skillPoint = 0;
    // Spheres, numbers, gauges and effects; the result screens play from it too.
    std::shared_ptr<ITimelineBundle> timelineBundle;
    // Background images, particles and the like.
    std::shared_ptr<utils::IAssetManager> assetManager;
    std::shared_ptr<utils::IAssetManager> soundAssets;
    // Given by the screen that registered the sound assets; none: nothing to take them off.
    SoundRelease releaseSound;
};

} // namespace vesk::model
