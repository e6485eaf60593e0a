#include "vesk/quest/particle/FormationParticleSystem.hpp"

namespace vesk::quest {

FormationParticleSystem::FormationParticleSystem(const utils::IAssetManager& assets, engine::Juggler& juggler)
    : common::SimpleParticleBase(assets, CLASS_NAME, juggler)
{
}

void FormationParticleSystem::enqueueAssets(utils::IAssetManager& assets)
{
    common::SimpleParticleBase::enqueueAssets(assets, CLASS_NAME, CONFIG_FILE, TEXTURE_FILE);
}

} // namespace vesk::quest
