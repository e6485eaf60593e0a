/*
 * Builds a particle emitter from a configuration and a texture looked up in an asset store by
 * class name. The files are queued with enqueueAssets and must be loaded before construction,
 * since a missing asset throws. After that, play registers the emitter with the juggler and starts
 * it, and dispose or the destructor takes it off again.
 */
#include "vesk/common/display/SimpleParticleBase.hpp"

#include "vesk/utils/IAssetManager.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Juggler.hpp"

#include <pugixml.hpp>

#include <sstream>

namespace vesk::common {

namespace {

std::shared_ptr<engine::Texture> textureOf(const utils::IAssetManager& assets, const std::string& className)
{
    const std::string name = std::string(SimpleParticleBase::PARTICLE_TEXTURE_BASE_NAME) + className;
    auto texture = assets.getTexture(name);
    if (!texture) {
        throw engine::Error("Particle texture not loaded: " + name);
    }
    return texture;
}

} // namespace

engine::ParticleConfig SimpleParticleBase::readConfig(const utils::IAssetManager& assets,
                                                      const std::string& name)
{
    // The store keeps the configuration as a parsed document while ParticleConfig::parse takes
    // text, so the XML is written back out unindented and parsed again.
    const auto xml = assets.getXml(name);
    if (!xml) {
        throw engine::Error("Particle configuration not loaded: " + name);
    }
    std::ostringstream text;
    xml->save(text, "", pugi::format_raw);
    return engine::ParticleConfig::parse(text.str());
}

// Carries both assets through the private delegating constructor, so that they are loaded before
// the emitter base is constructed from them.
struct SimpleParticleBase::Loaded {
    engine::ParticleConfig config;
    std::shared_ptr<engine::Texture> texture;
};

SimpleParticleBase::Loaded SimpleParticleBase::load(const utils::IAssetManager& assets,
                                                    const std::string& className)
{
    // Read before the texture, so a store that lacks both reports the missing configuration.
    auto config = readConfig(assets, PARTICLE_CONFIG_BASE_NAME + className);
    return {std::move(config), textureOf(assets, className)};
}

SimpleParticleBase::SimpleParticleBase(const utils::IAssetManager& assets, const std::string& className,
                                       engine::Juggler& juggler)
    : SimpleParticleBase(load(assets, className), juggler)
{
}

SimpleParticleBase::SimpleParticleBase(Loaded loaded, engine::Juggler& juggler)
    : engine::ParticleEmitter(std::move(loaded.config), std::move(loaded.texture)), juggler_(juggler)
{
}

SimpleParticleBase::~SimpleParticleBase()
{
    // The juggler is held by reference and used here, so it must outlive the emitter.
    juggler_.remove(this);
}

void SimpleParticleBase::enqueueAssets(utils::IAssetManager& store, const std::string& className,
                                       const std::string& configFile, const std::string& textureFile)
{
    // These names must match what load looks up: class name "Spark" gives "particle_conf-Spark"
    // and "particle_tex-Spark".
    store.enqueueWithName(configFile, PARTICLE_CONFIG_BASE_NAME + className);
    store.enqueueWithName(textureFile, PARTICLE_TEXTURE_BASE_NAME + className);
}

void SimpleParticleBase::play()
{
    if (disposed()) {
        return;
    }
    // shared_from_this needs the emitter to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    juggler_.add(std::static_pointer_cast<SimpleParticleBase>(shared_from_this()));
    start();
}

void SimpleParticleBase::dispose()
{
    // Unscheduled before the base releases its resources, so the juggler does not advance a
    // released emitter.
    juggler_.remove(this);
    engine::ParticleEmitter::dispose();
}

} // namespace vesk::common
