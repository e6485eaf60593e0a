#pragma once
// The coloured burst of a blow: a radial emitter whose size grows with the blow's level (capped
// at 20). It emits for 0.5 s (play) or 1 s (play2); four seconds after the stop it leaves its
// parent and is disposed.

#include "vesk/chainbattle/particle/BattleParticleSystem.hpp"

namespace vesk::chainbattle {

class ColorSphereType;

class AttackParticleSystem : public BattleParticleSystem {
public:
    static constexpr const char* CONFIG = "attack_particle_system";
    static constexpr int LEVEL_CAP = 20;

    // The configuration with the level's radial parameters, checked again once changed.
    [[nodiscard]] static engine::ParticleConfig configFor(engine::ParticleConfig config, int level);
    // "RedAttackTex" to "GreenAttackTex".
    [[nodiscard]] static std::string textureName(const ColorSphereType& colour);
    [[nodiscard]] static std::shared_ptr<AttackParticleSystem>
    create(const utils::IAssetManager& assets, const engine::TimelineBundle& bundle,
           const ColorSphereType& colour, engine::ScheduleGroup& schedule,
           const utils::GameUtil::RandomSource& random, int level = 1);
    using BattleParticleSystem::BattleParticleSystem;

    void play() { playFor(0.5, 4); }
    void play2() { playFor(1, 4); }
};

} // namespace vesk::chainbattle
