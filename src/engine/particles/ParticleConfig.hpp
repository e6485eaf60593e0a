#pragma once
// An emitter configuration of the particle-designer format (".pex" XML): what the emitter
// emits, how particles move and how they change over their life.

#include <string_view>

namespace vesk::engine {

struct ParticleColor {
    double r = 0, g = 0, b = 0, a = 0;
};

struct ParticleConfig {
    enum class EmitterType { Gravity = 0, Radial = 1 };

    EmitterType emitterType = EmitterType::Gravity;
    double sourceX = 0, sourceY = 0;
    double sourceVarianceX = 0, sourceVarianceY = 0;
    double lifespan = 1, lifespanVariance = 0;
    double angle = 0, angleVariance = 0; // degrees
    // Gravity emitters.
    double speed = 0, speedVariance = 0;
    double gravityX = 0, gravityY = 0;
    double radialAcceleration = 0, radialAccelerationVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    // Radial emitters.
    double maxRadius = 0, maxRadiusVariance = 0;
    double minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0; // degrees
    // Every particle.
    double startSize = 0, startSizeVariance = 0;
    double endSize = 0, endSizeVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0; // degrees
    double rotationEnd = 0, rotationEndVariance = 0;
    ParticleColor startColor{1, 1, 1, 1}, startColorVariance{};
    ParticleColor endColor{1, 1, 1, 1}, endColorVariance{};
    int maxParticles = 0;
    double duration = -1; // seconds; negative: without end
    // GL blend factors, as the file gives them.
    int blendSource = 1;        // GL_ONE
    int blendDestination = 771; // GL_ONE_MINUS_SRC_ALPHA

    static constexpr int kMaxParticlesLimit = 100000;

    // Throws Error "Invalid particle config: ..." for malformed XML or values out of range.
    [[nodiscard]] static ParticleConfig parse(std::string_view xml);
    // Checks the ranges that parse() checks; call after changing fields by hand.
    void validate() const;
};

} // namespace vesk::engine
