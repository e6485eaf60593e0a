// One frame of the chain battle's HUD: the turn timer in its last seconds (number and dial redrawn
// every frame), the header and the attack gauge with running tweens, the five treasure counters
// tweened, 30 spark trails and a level-20 attack burst at their full particle counts. The update
// (scheduler and clips) and the draw submission are timed apart on this thread's CPU clock; the
// figure is their sum against 15% of a 16.7 ms frame (2.5 ms). Allocations per frame are counted
// after a warm-up of drawn frames, apart for the update and the draw; the baseline is an empty
// stage's frame.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/ChainBattleTimer.hpp"
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/particle/AttackGaugeParticleSystem.hpp"
#include "vesk/chainbattle/particle/AttackParticleSystem.hpp"

#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/Tween.hpp"

#include "BattleBenchStage.hpp"
#include "ui/FrameTimer.hpp"
#include "support/FakeAssets.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vesk;
using namespace vesk::chainbattle;

constexpr double TURN_SECONDS = 4.9;
constexpr const char* SPARK = R"(<particleEmitterConfig><emitterType value="0"/><maxParticles value="40"/>
<particleLifeSpan value="0.4"/><speed value="30"/><angleVariance value="180"/><startParticleSize value="14"/>
<finishParticleSize value="2"/><duration value="-1"/></particleEmitterConfig>)";
constexpr const char* BURST = R"(<particleEmitterConfig><emitterType value="1"/><maxParticles value="25"/>
<particleLifeSpan value="0.8"/><maxRadius value="5"/><startParticleSize value="24"/><finishParticleSize value="4"/>
<duration value="-1"/></particleEmitterConfig>)";

// Endless there and back, so that no tween is made again while measuring.
template <class T, class V, class Arg>
void yoyo(engine::ScheduleGroup& schedule, const std::shared_ptr<T>& target, V (T::*get)() const,
          void (T::*set)(Arg), double to, double seconds)
{
    schedule.tween(seconds)->animate(target, get, set, to).setRepeatCount(0).setReverse(true);
}

struct Hud : vesk::bench::BattleBenchStage {
    engine::ScheduleGroup schedule{juggler};
    utils::GameUtil::RandomSource random = [state = 0.5]() mutable {
        state = state * 3.9 * (1 - state);
        return state;
    };
    std::shared_ptr<ChainBattleTimer> timer;
    bool full = true;

    explicit Hud(bool full) : full(full)
    {
        if (full) {
            build();
        }
        // Two turns of the timer: the first finished pulse sizes the scheduler's buffers.
        warmUp(240, [this] { frame(); });
    }
    // The emitters and tweens go before their schedule group.
    ~Hud() { stage->removeChildren(true); }

    void build()
    {
        const auto& bundle = this->bundle();
        auto sources = std::make_shared<vesk::testing::FakeFiles>();
        sources->add("particle/battle_sphere_eff_white01.xml", SPARK);
        sources->add("particle/attack_particle_system.xml", BURST);
        const auto assets = std::make_shared<vesk::testing::FakeAssets>(sources, nullptr);
        assets->enqueueWithName(std::string("particle/battle_sphere_eff_white01.xml"), std::nullopt, nullptr);
        assets->enqueueWithName(std::string("particle/attack_particle_system.xml"), std::nullopt, nullptr);
        assets->loadQueue({});

        timer = ChainBattleTimer::create(bundle, schedule, {[] {}, [] {}, [](std::int32_t) {}});
        timer->setTime(TURN_SECONDS);
        stage->addChild(timer);
        const auto header = ChainBattleHeader::create(bundle);
        header->setMaxHP(5000, 2000);
        stage->addChild(header);
        yoyo(schedule, header, &ChainBattleHeader::hp, &ChainBattleHeader::setHp, 4800, 1);
        const auto gauge = AttackGauge::create(bundle);
        gauge->setMaxHp(90000);
        gauge->setY(1008);
        stage->addChild(gauge);
        yoyo(schedule, gauge, &AttackGauge::hp, &AttackGauge::setHp, 20000, 0.3);
        yoyo(schedule, gauge, &AttackGauge::attackPoint, &AttackGauge::setAttackPoint, 60000, 0.3);
        const auto box = ChainBattleTreasureBox::create(bundle);
        box->setY(100);
        stage->addChild(box);
        yoyo(schedule, box, &ChainBattleTreasureBox::gold, &ChainBattleTreasureBox::setGold, 123456789, 1);
        yoyo(schedule, box, &ChainBattleTreasureBox::cBox, &ChainBattleTreasureBox::setCBox, 40, 1);
        yoyo(schedule, box, &ChainBattleTreasureBox::rBox, &ChainBattleTreasureBox::setRBox, 30, 1);
        yoyo(schedule, box, &ChainBattleTreasureBox::hrBox, &ChainBattleTreasureBox::setHrBox, 20, 1);
        yoyo(schedule, box, &ChainBattleTreasureBox::srBox, &ChainBattleTreasureBox::setSrBox, 10, 1);
        for (int i = 0; i < 30; ++i) {
            const auto spark = AttackGaugeParticleSystem::create(*assets, *bundle, schedule, random);
            spark->setEmitterLocation(20.0 * i + 20, 300 + 15.0 * i);
            stage->addChild(spark);
            spark->play();
        }
        const auto burst =
            AttackParticleSystem::create(*assets, *bundle, ColorSphereType::Pink, schedule, random, 20);
        burst->setEmitterLocation(320, 500);
        stage->addChild(burst);
        static_cast<BattleParticleSystem&>(*burst).play(); // emits without end
    }

    void frame()
    {
        if (timer) {
            if (timer->time() < 1) {
                timer->setTime(TURN_SECONDS);
            }
            timer->step(FRAME);
        }
        advance();
    }
};

void run(benchmark::State& state, bool full)
{
    Hud hud(full);
    vesk::bench::timeFrames(
        state, [&] { hud.frame(); }, [&] { hud.draw(); });
}

[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_HudFrame", run);

} // namespace

BENCHMARK_MAIN();
