#pragma once
// The burst that the formation view plays at each of two characters that changed places.

#include "vesk/common/display/SimpleParticleBase.hpp"

namespace vesk::quest {

class FormationParticleSystem : public common::SimpleParticleBase {
public:
    static constexpr const char* CLASS_NAME = "vesk.quest.particle.FormationParticleSystem";
    static constexpr const char* CONFIG_FILE = "common/Particle/quest_eff_change02/particle.pexz";
    static constexpr const char* TEXTURE_FILE = "quest/common/particle/texture.rqz";

    // The store holds both files (enqueueAssets); throws as the base does when it lacks one.
    FormationParticleSystem(const utils::IAssetManager& assets, engine::Juggler& juggler);

    static void enqueueAssets(utils::IAssetManager& assets);
};

} // namespace vesk::quest
