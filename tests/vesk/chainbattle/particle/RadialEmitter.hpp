#pragma once
// A radial emitter of the particle-designer format, for the battle's bursts in tests.

namespace vesk::chainbattle::testing {

inline constexpr const char* RADIAL = R"(<particleEmitterConfig>
  <emitterType value="1"/><maxParticles value="40"/><particleLifeSpan value="1.5"/>
  <maxRadius value="90"/><minRadius value="0"/><startParticleSize value="16"/>
  <finishParticleSize value="4"/><duration value="-1"/></particleEmitterConfig>)";

} // namespace vesk::chainbattle::testing
