#pragma once
// What the clips of one converted bundle share: the configuration and, per region, its
// texture and pivot in points.

#include "engine/timeline/BundleConfig.hpp"

#include <memory>
#include <vector>

namespace vesk::engine {
class Texture;
}

namespace vesk::engine::detail {

struct RegionTexture {
    std::shared_ptr<Texture> texture;
    float pivotX = 0, pivotY = 0;
};

struct BundleContent {
    std::shared_ptr<const BundleConfig> config;
    std::vector<RegionTexture> regions; // by BundleConfig::regionNames index
};

} // namespace vesk::engine::detail
