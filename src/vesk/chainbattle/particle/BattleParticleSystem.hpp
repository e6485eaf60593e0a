#pragma once
// Base of the battle's particle emitters: a configuration read by name from the battle's asset
// manager, a region of the battle bundle as texture, a seed drawn from the battle's random source,
// and the owner's schedule group, which advances the emitter and runs its timed end.

#include "vesk/utils/GameUtil.hpp"

#include "engine/particles/ParticleEmitter.hpp"

#include <memory>
#include <string>

namespace vesk::engine {
class ScheduleGroup;
class TimelineBundle;
} // namespace vesk::engine

namespace vesk::utils {
class IAssetManager;
} // namespace vesk::utils

namespace vesk::chainbattle {

class BattleParticleSystem : public engine::ParticleEmitter {
public:
    // The schedule group must outlive the plays of the emitter.
    BattleParticleSystem(engine::ParticleConfig config, std::shared_ptr<engine::Texture> texture,
                         engine::ScheduleGroup& schedule, const utils::GameUtil::RandomSource& random);
    ~BattleParticleSystem() override;

    // Throws Error "Particle configuration not loaded: " + name, or the configuration's own error.
    [[nodiscard]] static engine::ParticleConfig configOf(const utils::IAssetManager& assets,
                                                         const std::string& name);
    // Throws Error "Unknown region: chain_battle/" + name.
    [[nodiscard]] static std::shared_ptr<engine::Texture> textureOf(const engine::TimelineBundle& bundle,
                                                                    const std::string& name);

    // Schedules the emitter and emits until stopped.
    void play();
    // Leaves the scheduler at its next advance.
    void dispose() override;

protected:
    // Schedules the emitter and emits for `seconds`; `linger` seconds after the stop the emitter
    // leaves its parent and is disposed.
    void playFor(double seconds, double linger);

private:
    void schedule();

    engine::ScheduleGroup& schedule_;
};

} // namespace vesk::chainbattle
