/*
 * Simulates the particles of one emitter and turns them into textured quads. advanceTime first
 * ages, moves and removes the live particles and then emits new ones, so a fresh particle does not
 * move until the next call. Emission is paid from emitDebt_, the emitting time not yet turned into
 * particles, and goes on while emitTimeLeft_ is above 0. emit draws a particle's start values and
 * per-second rates from the configuration and the seeded generator, and step integrates them.
 */
#include "engine/particles/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::engine {
namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

ParticleSystem::ParticleSystem(ParticleConfig config, std::uint32_t seed)
    : config_(std::move(config)), random_(seed), emitterX_(config_.sourceX), emitterY_(config_.sourceY)
{
    config_.validate();
}

void ParticleSystem::start()
{
    start(config_.duration < 0 ? kForever : config_.duration);
}

void ParticleSystem::start(double seconds)
{
    // Replaces the time left rather than adding to it. With 0.0 as the first argument, std::max
    // gives 0 for NaN too.
    emitTimeLeft_ = std::max(0.0, seconds);
}

void ParticleSystem::stop(bool clearParticles)
{
    emitTimeLeft_ = 0;
    // Without this, a later start would inherit part of an interval and emit its first particle
    // early.
    emitDebt_ = 0;
    if (clearParticles) {
        particles_.clear();
    }
}

void ParticleSystem::setEmitterLocation(double x, double y)
{
    emitterX_ = x;
    emitterY_ = y;
}

// Each call advances random_, so the number and order of calls decide what a given seed produces.
// Adding or moving a draw in emit changes every later particle.
double ParticleSystem::spread()
{
    return std::uniform_real_distribution<double>(-1.0, 1.0)(random_);
}

void ParticleSystem::advanceTime(double seconds)
{
    // The negated test turns away NaN as well as zero and negative steps.
    if (!(seconds > 0)) {
        return;
    }
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        if (p.age + seconds >= p.life) {
            // The last particle fills the gap and i stays put, so that the moved one is checked
            // next. Removal is cheap, but particles_ does not keep its emission order.
            p = particles_.back();
            particles_.pop_back();
        } else {
            step(p, seconds);
            ++i;
        }
    }
    if (!(emitTimeLeft_ > 0) || config_.maxParticles == 0 || config_.lifespan <= 0) {
        return;
    }
    // With a lifespan of 2 s and 100 particles the interval is 0.02 s. A step of 0.05 s from zero
    // debt emits two particles and carries about 0.01 s over.
    const double interval = config_.lifespan / config_.maxParticles;
    const double span = std::min(seconds, emitTimeLeft_);
    emitDebt_ += span;
    // At most maxParticles emissions a step: they fill the emitter, so the debt left after them is
    // cut to its part of one interval (also when an interval is too small to subtract).
    for (int i = 0; i < config_.maxParticles && emitDebt_ >= interval; ++i) {
        emitDebt_ -= interval;
        // The debt is paid even when the emitter is full. Otherwise it would pile up and burst out
        // once particles die.
        if (particles_.size() < static_cast<std::size_t>(config_.maxParticles)) {
            emit();
        }
    }
    if (!(emitDebt_ < interval)) {
        // fmod gives NaN for an infinite debt or a zero interval, and a NaN debt would block
        // emission, so both cases restart from 0.
        emitDebt_ = std::isfinite(emitDebt_) && interval > 0 ? std::fmod(emitDebt_, interval) : 0;
    }
    emitTimeLeft_ -= span;
    if (emitTimeLeft_ <= 0) {
        emitDebt_ = 0;
    }
}

void ParticleSystem::emit()
{
    const ParticleConfig& c = config_;
    Particle p;
    p.life = c.lifespan + c.lifespanVariance * spread();
    // The rates below divide by life, so a particle whose variance leaves it no lifetime is
    // dropped. Its share of the debt is already spent.
    if (p.life <= 0) {
        return;
    }
    // The start point stays fixed as the centre for radial and tangential acceleration, even if
    // the emitter moves later.
    p.x = p.startX = emitterX_ + c.sourceVarianceX * spread();
    p.y = p.startY = emitterY_ + c.sourceVarianceY * spread();
    const double angle = radians(c.angle + c.angleVariance * spread());
    const double speed = c.speed + c.speedVariance * spread();
    p.velocityX = speed * std::cos(angle);
    p.velocityY = speed * std::sin(angle);
    p.radialAcceleration = c.radialAcceleration + c.radialAccelerationVariance * spread();
    p.tangentialAcceleration = c.tangentialAcceleration + c.tangentialAccelerationVariance * spread();

    // The radius values are drawn for both emitter types, which keeps the sequence of random draws
    // the same whichever type is set.
    p.emitRadius = c.maxRadius + c.maxRadiusVariance * spread();
    // The radius runs from its maximum to its minimum over the life: from 100 to 20 in 2 s is -40
    // per second.
    p.emitRadiusDelta = (c.minRadius + c.minRadiusVariance * spread() - p.emitRadius) / p.life;
    p.emitRotation = angle;
    p.emitRotationDelta = radians(c.rotatePerSecond + c.rotatePerSecondVariance * spread());
    if (c.emitterType == ParticleConfig::EmitterType::Radial) {
        p.x = emitterX_ - std::cos(p.emitRotation) * p.emitRadius;
        p.y = emitterY_ - std::sin(p.emitRotation) * p.emitRadius;
    }

    const double startSize = std::max(0.1, c.startSize + c.startSizeVariance * spread());
    const double endSize = std::max(0.1, c.endSize + c.endSizeVariance * spread());
    p.size = startSize;
    p.sizeDelta = (endSize - startSize) / p.life;
    p.rotation = radians(c.rotationStart + c.rotationStartVariance * spread());
    p.rotationDelta = (radians(c.rotationEnd + c.rotationEndVariance * spread()) - p.rotation) / p.life;

    // Braced initialisation evaluates from left to right, so the draws come in the order r, g, b,
    // a. Both end colours are clamped before the rate is taken, which keeps the fade between two
    // valid colours.
    const auto pick = [this](const ParticleColor& base, const ParticleColor& var) {
        return ParticleColor{clamp01(base.r + var.r * spread()), clamp01(base.g + var.g * spread()),
                             clamp01(base.b + var.b * spread()), clamp01(base.a + var.a * spread())};
    };
    p.color = pick(c.startColor, c.startColorVariance);
    const ParticleColor end = pick(c.endColor, c.endColorVariance);
    p.colorDelta = {(end.r - p.color.r) / p.life, (end.g - p.color.g) / p.life, (end.b - p.color.b) / p.life,
                    (end.a - p.color.a) / p.life};
    particles_.push_back(p);
}

// Emitter type and gravity are read from config_ at each step, so changing them acts on live
// particles too.
void ParticleSystem::step(Particle& p, double dt) const
{
    p.age += dt;
    if (config_.emitterType == ParticleConfig::EmitterType::Radial) {
        p.emitRotation += p.emitRotationDelta * dt;
        p.emitRadius += p.emitRadiusDelta * dt;
        // The position is rebuilt from the current emitter location, so radial particles follow a
        // moving emitter, while those in the other branch keep their own path.
        p.x = emitterX_ - std::cos(p.emitRotation) * p.emitRadius;
        p.y = emitterY_ - std::sin(p.emitRotation) * p.emitRadius;
    } else {
        const double dx = p.x - p.startX;
        const double dy = p.y - p.startY;
        // The floor avoids a division by zero at the start point. There the direction comes out as
        // (0, 0) and gravity alone acts.
        const double distance = std::max(0.01, std::sqrt(dx * dx + dy * dy));
        const double radialX = dx / distance;
        const double radialY = dy / distance;
        // The tangential direction is the radial one turned a quarter: for a particle straight to
        // the right, (1, 0), a tangential acceleration of 10 adds 0 to ax and 10 to ay.
        const double ax =
            config_.gravityX + radialX * p.radialAcceleration - radialY * p.tangentialAcceleration;
        const double ay =
            config_.gravityY + radialY * p.radialAcceleration + radialX * p.tangentialAcceleration;
        p.velocityX += ax * dt;
        p.velocityY += ay * dt;
        p.x += p.velocityX * dt;
        p.y += p.velocityY * dt;
    }
    p.size += p.sizeDelta * dt;
    p.rotation += p.rotationDelta * dt;
    p.color.r += p.colorDelta.r * dt;
    p.color.g += p.colorDelta.g * dt;
    p.color.b += p.colorDelta.b * dt;
    p.color.a += p.colorDelta.a * dt;
}

void ParticleSystem::vertices(std::vector<ParticleVertex>& out, const ParticleTextureFrame& frame) const
{
    // Earlier contents of out are overwritten, and a vector reused between frames keeps its
    // capacity.
    out.resize(particles_.size() * 4);
    ParticleVertex* v = out.data();
    for (const Particle& p : particles_) {
        const float halfW = static_cast<float>(std::max(0.0, p.size) * 0.5);
        const float halfH = halfW * frame.aspect;
        const float cs = static_cast<float>(std::cos(p.rotation));
        const float sn = static_cast<float>(std::sin(p.rotation));
        const float x = static_cast<float>(p.x);
        const float y = static_cast<float>(p.y);
        const auto r = static_cast<float>(clamp01(p.color.r));
        const auto g = static_cast<float>(clamp01(p.color.g));
        const auto b = static_cast<float>(clamp01(p.color.b));
        const auto a = static_cast<float>(clamp01(p.color.a));
        // Rotates a corner offset about the particle's centre. With half sizes 5 and 2.5 and a
        // quarter turn, the corner (-5, -2.5) lands at (2.5, -5) from the centre.
        const auto corner = [&](float ox, float oy, float u, float tv) {
            *v++ = ParticleVertex{x + ox * cs - oy * sn, y + ox * sn + oy * cs, u, tv, r, g, b, a};
        };
        corner(-halfW, -halfH, frame.u0, frame.v0);
        corner(halfW, -halfH, frame.u1, frame.v0);
        corner(-halfW, halfH, frame.u0, frame.v1);
        corner(halfW, halfH, frame.u1, frame.v1);
    }
}

} // namespace vesk::engine
