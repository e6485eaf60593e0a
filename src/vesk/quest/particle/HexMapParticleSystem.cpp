#include "vesk/quest/particle/HexMapParticleSystem.hpp"

namespace vesk::quest {

HexMapParticleSystem::HexMapParticleSystem(const utils::IAssetManager& assets, engine::Juggler& juggler)
    : common::SimpleParticleBase(assets, CLASS_NAME, juggler)
{
}

void HexMapParticleSystem::enqueueAssets(utils::IAssetManager& assets)
{
    common::SimpleParticleBase::enqueueAssets(assets, CLASS_NAME, CONFIG_FILE, TEXTURE_FILE);
}

} // namespace vesk::quest
