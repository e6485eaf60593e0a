/*
 * Declares two emitter types that add nothing to the shared base except a configuration name, a
 * texture region name and a factory. The factories take the asset manager, the clip bundle, the
 * schedule group and the random source that the base constructor and its lookups work from.
 * Playing and disposal are inherited: the public play() emits until the emitter is stopped or
 * disposed.
 */
#pragma once
// The trail of white sparks from a cleared sphere down to the attack gauge ("...01"), and the
// burst where it arrives ("...02").

#include "vesk/chainbattle/particle/BattleParticleSystem.hpp"

namespace vesk::chainbattle {

class AttackGaugeParticleSystem : public BattleParticleSystem {
public:
    static constexpr const char* CONFIG = "battle_sphere_eff_white01";
    static constexpr const char* TEXTURE = "battle_sphere_eff_white01_tex";

    [[nodiscard]] static std::shared_ptr<AttackGaugeParticleSystem>
    create(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
           engine::ScheduleGroup& schedule, const utils::GameUtil::RandomSource& random);
    using BattleParticleSystem::BattleParticleSystem;
};

class AttackGaugeParticleSystem2 : public BattleParticleSystem {
public:
    static constexpr const char* CONFIG = "battle_sphere_eff_white02";
    static constexpr const char* TEXTURE = "battle_sphere_eff_white02_tex";

    [[nodiscard]] static std::shared_ptr<AttackGaugeParticleSystem2>
    create(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
           engine::ScheduleGroup& schedule, const utils::GameUtil::RandomSource& random);
    using BattleParticleSystem::BattleParticleSystem;
};

} // namespace vesk::chainbattle
