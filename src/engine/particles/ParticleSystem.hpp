#pragma once
// The simulation of one particle emitter: emission at maxParticles / lifespan per second,
// gravity or radial motion, and size, rotation and colour over each particle's life.
// It draws nothing; vertices() gives the quads for one batch.

#include "engine/particles/ParticleConfig.hpp"

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace vesk::engine {

struct Particle {
    double x = 0, y = 0;
    double startX = 0, startY = 0;
    double velocityX = 0, velocityY = 0;
    double radialAcceleration = 0, tangentialAcceleration = 0;
    double emitRadius = 0, emitRadiusDelta = 0;
    double emitRotation = 0, emitRotationDelta = 0;
    double rotation = 0, rotationDelta = 0;
    double size = 0, sizeDelta = 0;
    ParticleColor color, colorDelta;
    double age = 0, life = 0;
};

// One corner of a particle quad: position, texture coordinate and straight RGBA colour.
struct ParticleVertex {
    float x, y, u, v;
    float r, g, b, a;
};

// The part of the texture each particle shows, in texture coordinates, and its aspect.
struct ParticleTextureFrame {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float aspect = 1; // height / width
};

class ParticleSystem {
public:
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    explicit ParticleSystem(ParticleConfig config, std::uint32_t seed = 5489U);

    // The configuration; changes take effect for particles emitted afterwards.
    [[nodiscard]] const ParticleConfig& config() const { return config_; }
    [[nodiscard]] ParticleConfig& config() { return config_; }

    // Starts emitting for the configured duration (without end when it is negative).
    void start();
    void start(double seconds);
    // Stops emitting; live particles run out unless cleared.
    void stop(bool clearParticles = false);
    [[nodiscard]] bool emitting() const { return emitTimeLeft_ > 0; }

    void setEmitterLocation(double x, double y);
    [[nodiscard]] double emitterX() const { return emitterX_; }
    [[nodiscard]] double emitterY() const { return emitterY_; }

    void advanceTime(double seconds);

    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    [[nodiscard]] std::size_t count() const { return particles_.size(); }

    // Writes 4 vertices per particle (top left, top right, bottom left, bottom right).
    void vertices(std::vector<ParticleVertex>& out, const ParticleTextureFrame& frame = {}) const;

private:
    [[nodiscard]] double spread();
    void emit();
    void step(Particle& p, double dt) const;

    ParticleConfig config_;
    std::mt19937 random_;
    std::vector<Particle> particles_;
    double emitterX_ = 0, emitterY_ = 0;
    double emitTimeLeft_ = 0;
    double emitDebt_ = 0;
};

} // namespace vesk::engine
