#pragma once
// The burst that the board plays on a treasure hex when the avatar picks the treasure up.

#include "vesk/common/display/SimpleParticleBase.hpp"

namespace vesk::quest {

class HexMapParticleSystem : public common::SimpleParticleBase {
public:
    static constexpr const char* CLASS_NAME = "vesk.quest.particle.HexMapParticleSystem";
    static constexpr const char* CONFIG_FILE = "quest/common/particle/particle.pexz";
    static constexpr const char* TEXTURE_FILE = "quest/common/particle/texture.rqz";

    // The store holds both files (enqueueAssets); throws as the base does when it lacks one.
    HexMapParticleSystem(const utils::IAssetManager& assets, engine::Juggler& juggler);

    static void enqueueAssets(utils::IAssetManager& assets);
};

} // namespace vesk::quest
