/*
 * Builds the burst emitter of a blow: the named configuration is scaled by level, the texture
 * region is chosen by colour, and both go to the base constructor with the schedule group and
 * random source.
 */
#include "vesk/chainbattle/particle/AttackParticleSystem.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include <algorithm>
#include <array>

namespace vesk::chainbattle {

engine::ParticleConfig AttackParticleSystem::configFor(engine::ParticleConfig config, int level)
{
    level = std::min(level, LEVEL_CAP);
    // From here the level is at most 20: level 1 gives 25 particles and a radius of 5, while level
    // 20 and level 35 both give 500 and 100.
    config.maxParticles = 25 * level;
    config.maxRadius = 5.0 * level;
    config.maxRadiusVariance = 5.0 * level;
    config.minRadiusVariance = 15.0 * level;
    config.startSizeVariance = 50.0 + 5.0 * level;
    config.endSizeVariance = 70.0 + 5.0 * level;
    config.validate();
    return config;
}

std::string AttackParticleSystem::textureName(const ColorSphereType& colour)
{
    static const std::array<const char*, 6> NAMES{"RedAttackTex",  "BlueAttackTex",   "YellowAttackTex",
                                                  "PinkAttackTex", "PurpleAttackTex", "GreenAttackTex"};
    // Colour ids count from 1, so 1 picks the red name and 6 the green; the id must lie in 1 to 6.
    return NAMES[static_cast<std::size_t>(colour.id() - 1)];
}

std::shared_ptr<AttackParticleSystem>
AttackParticleSystem::create(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
                             const ColorSphereType& colour, engine::ScheduleGroup& schedule,
                             const utils::GameUtil::RandomSource& random, int level)
{
    auto config = configFor(configOf(assets, CONFIG), level);
    return std::make_shared<AttackParticleSystem>(std::move(config), textureOf(bundle, textureName(colour)),
                                                  schedule, random);
}

} // namespace vesk::chainbattle
