/*
 * Creates the two attack-gauge particle systems through one shared template. Each create function
 * picks its class, whose constants name the configuration and the texture to fetch, and passes on
 * the caller's schedule and random source.
 */
#include "vesk/chainbattle/particle/AttackGaugeParticleSystem.hpp"

namespace vesk::chainbattle {
namespace {

// T must offer CONFIG, TEXTURE and a constructor open to make_shared that takes the configuration,
// texture, schedule and random source in that order.
template <class T>
std::shared_ptr<T> make(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
                        engine::ScheduleGroup& schedule, const utils::GameUtil::RandomSource& random)
{
    auto config = BattleParticleSystem::configOf(assets, T::CONFIG);
    return std::make_shared<T>(std::move(config), BattleParticleSystem::textureOf(bundle, T::TEXTURE),
                               schedule, random);
}

} // namespace

std::shared_ptr<AttackGaugeParticleSystem>
AttackGaugeParticleSystem::create(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
                                  engine::ScheduleGroup& schedule,
                                  const utils::GameUtil::RandomSource& random)
{
    return make<AttackGaugeParticleSystem>(assets, bundle, schedule, random);
}

std::shared_ptr<AttackGaugeParticleSystem2>
AttackGaugeParticleSystem2::create(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
                                   engine::ScheduleGroup& schedule,
                                   const utils::GameUtil::RandomSource& random)
{
    // Naming this class as T is what selects its own CONFIG and TEXTURE; the construction is
    // otherwise the same.
    return make<AttackGaugeParticleSystem2>(assets, bundle, schedule, random);
}

} // namespace vesk::chainbattle
