#pragma once
// Base of the app's particle effects: an emitter built from the particle configuration and
// texture that an asset store holds under "particle_conf-" and "particle_tex-" followed by the
// effect's class name. Each effect queues its two files with enqueueAssets.

#include "engine/display/Vertex.hpp"
#include "engine/particles/ParticleEmitter.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class Juggler;
} // namespace vesk::engine

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::common {

class SimpleParticleBase : public engine::ParticleEmitter {
public:
    static constexpr const char* PARTICLE_CONFIG_BASE_NAME = "particle_conf-";
    static constexpr const char* PARTICLE_TEXTURE_BASE_NAME = "particle_tex-";

    // Throws Error "Particle configuration not loaded: " or "Particle texture not loaded: " with the
    // asset name when the store lacks one, and the configuration's own error when it is malformed.
    SimpleParticleBase(const utils::IAssetManager& assets, const std::string& className,
                       engine::Juggler& juggler);
    ~SimpleParticleBase() override;

    // The particle-designer configuration that the store holds as XML under `name`. Throws Error
    // "Particle configuration not loaded: " + name, or the configuration's own error.
    [[nodiscard]] static engine::ParticleConfig readConfig(const utils::IAssetManager& assets,
                                                           const std::string& name);
    // Queues a "particle.pexz" and a "texture.rqz" under the names of that class.
    static void enqueueAssets(utils::IAssetManager& store, const std::string& className,
                              const std::string& configFile, const std::string& textureFile);

    // Puts the emitter on the scheduler and emits without end.
    void play();
    void setEmitterLocation(double x, double y) { engine::ParticleEmitter::setEmitterLocation(x, y); }
    // Takes the emitter off the scheduler, then releases it.
    void dispose() override;

private:
    struct Loaded;
    SimpleParticleBase(Loaded loaded, engine::Juggler& juggler);
    [[nodiscard]] static Loaded load(const utils::IAssetManager& assets, const std::string& className);

    engine::Juggler& juggler_;
};

} // namespace vesk::common
