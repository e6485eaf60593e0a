/*
 * Gives the battle's emitters their seed, their asset lookups and their play cycle. Playing
 * registers the emitter with its schedule group and then starts it, either without an end or for a
 * set time, after which a delayed call detaches and disposes it. Emitters must be owned by a
 * shared_ptr, because scheduling and the delayed call rest on shared_from_this(). Once disposed,
 * an emitter ignores further plays.
 */
#include "vesk/chainbattle/particle/BattleParticleSystem.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/common/display/SimpleParticleBase.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/timeline/TimelineBundle.hpp"

#include <algorithm>

namespace vesk::chainbattle {
namespace {

std::uint32_t seedOf(const utils::GameUtil::RandomSource& random)
{
    // The clamp keeps the product within 32 bits, where the cast is defined; a draw of 0.5 gives
    // 2147483647, the fraction being dropped.
    return static_cast<std::uint32_t>(std::clamp(random(), 0.0, 1.0) * 4294967295.0);
}

} // namespace

BattleParticleSystem::BattleParticleSystem(engine::ParticleConfig config,
                                           std::shared_ptr<engine::Texture> texture,
                                           engine::ScheduleGroup& schedule,
                                           const utils::GameUtil::RandomSource& random)
    : engine::ParticleEmitter(std::move(config), std::move(texture), seedOf(random)), schedule_(schedule)
{
}

// While scheduled the group holds the emitter, so it is never destroyed there.
BattleParticleSystem::~BattleParticleSystem() = default;

engine::ParticleConfig BattleParticleSystem::configOf(const utils::IAssetManager& assets,
                                                      const std::string& name)
{
    return common::SimpleParticleBase::readConfig(assets, name);
}

std::shared_ptr<engine::Texture> BattleParticleSystem::textureOf(const engine::TimelineBundle& bundle,
                                                                 const std::string& name)
{
    auto texture = bundle.regionTexture(name);
    if (!texture) {
        throw engine::Error(std::string("Unknown region: ") + BattleClips::TIMELINE + "/" + name);
    }
    return texture;
}

void BattleParticleSystem::schedule()
{
    schedule_.add(std::static_pointer_cast<BattleParticleSystem>(shared_from_this()));
}

void BattleParticleSystem::play()
{
    if (disposed()) {
        return;
    }
    schedule();
    start();
}

void BattleParticleSystem::playFor(double seconds, double linger)
{
    if (disposed()) {
        return;
    }
    schedule();
    start(seconds);
    // A weak pointer, so the waiting call does not keep the emitter alive; once locked, it holds
    // the object through removeFromParent() until dispose() has run.
    const std::weak_ptr<engine::DisplayObject> weak = shared_from_this();
    // The delay counts from the start: 0.5 seconds of emission and a linger of 4 end at 4.5.
    schedule_.delayCall(
        [weak] {
            if (const auto self = weak.lock()) {
                self->removeFromParent();
                self->dispose();
            }
        },
        seconds + linger);
}

void BattleParticleSystem::dispose()
{
    // A disposed emitter is finished: the group drops it at its next advance, even when the group
    // has gone before the display that holds the emitter.
    engine::ParticleEmitter::dispose();
}

} // namespace vesk::chainbattle
