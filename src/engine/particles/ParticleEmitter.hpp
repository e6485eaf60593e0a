#pragma once
// A particle emitter on the display list: a ParticleSystem whose particles are drawn as quads
// of one texture (or texture region) in a single draw call. Particles live in the emitter's
// own space; the scheduler advances it.

#include "engine/display/Animatable.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/particles/ParticleSystem.hpp"

#include <memory>
#include <vector>

namespace vesk::engine {

class Texture;
struct Vertex;

class ParticleEmitter : public DisplayObject, public Animatable {
public:
    ParticleEmitter(ParticleConfig config, std::shared_ptr<Texture> texture, std::uint32_t seed = 5489U);

    [[nodiscard]] ParticleSystem& system() { return system_; }
    [[nodiscard]] const ParticleSystem& system() const { return system_; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return texture_; }

    // Shorthands of the system's own controls.
    void start() { system_.start(); }
    void start(double seconds) { system_.start(seconds); }
    void stop(bool clearParticles = false) { system_.stop(clearParticles); }
    void setEmitterLocation(double x, double y) { system_.setEmitterLocation(x, y); }
    [[nodiscard]] std::size_t numParticles() const { return system_.count(); }

    // The emitter stays scheduled until it is removed or disposed.
    void advanceTime(double seconds) override;
    [[nodiscard]] bool isFinished() const override { return disposed(); }

    [[nodiscard]] Rectangle localBounds() const override;
    void render(Renderer& renderer) override;
    void dispose() override;

private:
    ParticleSystem system_;
    std::shared_ptr<Texture> texture_;
    ParticleTextureFrame frame_;
    std::vector<ParticleVertex> quads_;
    std::vector<Vertex> vertices_;
};

} // namespace vesk::engine
