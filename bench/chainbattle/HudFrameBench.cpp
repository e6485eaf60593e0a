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

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/Tween.hpp"

#include "support/ChainBattleBundle.hpp"
#include "ui/AllocationCounter.hpp"
#include "support/FakeAssets.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using namespace vesk;
using namespace vesk::chainbattle;

constexpr double FRAME = 1.0 / 30;
constexpr double TURN_SECONDS = 4.9;
constexpr const char* SPARK = R"(<particleEmitterConfig><emitterType value="0"/><maxParticles value="40"/>
<particleLifeSpan value="0.4"/><speed value="30"/><angleVariance value="180"/><startParticleSize value="14"/>
<finishParticleSize value="2"/><duration value="-1"/></particleEmitterConfig>)";
constexpr const char* BURST = R"(<particleEmitterConfig><emitterType value="1"/><maxParticles value="25"/>
<particleLifeSpan value="0.8"/><maxRadius value="5"/><startParticleSize value="24"/><finishParticleSize value="4"/>
<duration value="-1"/></particleEmitterConfig>)";

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Endless there and back, so that no tween is made again while measuring.
template <class T, class V, class Arg>
void yoyo(engine::ScheduleGroup& schedule, const std::shared_ptr<T>& target, V (T::*get)() const,
          void (T::*set)(Arg), double to, double seconds)
{
    schedule.tween(seconds)->animate(target, get, set, to).setRepeatCount(0).setReverse(true);
}

struct Hud {
    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::Renderer>();
    std::optional<vesk::testing::ChainBattleBundle> files;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::Juggler juggler;
    engine::ScheduleGroup schedule{juggler};
    utils::GameUtil::RandomSource random = [state = 0.5]() mutable {
        state = state * 3.9 * (1 - state);
        return state;
    };
    std::shared_ptr<ChainBattleTimer> timer;
    bool full = true;

    explicit Hud(bool full) : full(full)
    {
        files.emplace(*renderer);
        if (full) {
            build();
        }
        // Two turns of the timer: the first draws compile the software GPU's shaders and size the
        // renderer's buffers, the first finished pulse sizes the scheduler's buffers.
        for (int i = 0; i < 240; ++i) {
            frame();
            renderer->renderStage(*stage, 640, 1136);
        }
    }
    ~Hud()
    {
        stage->removeChildren(true);
        files.reset();
        renderer.reset();
    }

    void build()
    {
        const auto& bundle = files->bundle();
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
        juggler.advanceTime(FRAME);
        stage->advanceTime(FRAME);
    }
};

void run(benchmark::State& state, bool full)
{
    Hud hud(full);
    double update = 0, draw = 0;
    long frames = 0, updateAllocations = 0, drawAllocations = 0;
    for (auto _ : state) {
        const long a0 = vesk::bench::allocationCount();
        const double t0 = threadSeconds();
        hud.frame();
        const double t1 = threadSeconds();
        const long a1 = vesk::bench::allocationCount();
        hud.renderer->renderStage(*hud.stage, 640, 1136);
        const double t2 = threadSeconds();
        update += t1 - t0;
        draw += t2 - t1;
        updateAllocations += a1 - a0;
        drawAllocations += vesk::bench::allocationCount() - a1;
        ++frames;
    }
    state.counters["update_ms"] = update / static_cast<double>(frames) * 1e3;
    state.counters["draw_ms"] = draw / static_cast<double>(frames) * 1e3;
    state.counters["update_allocs"] = static_cast<double>(updateAllocations) / static_cast<double>(frames);
    state.counters["draw_allocs"] = static_cast<double>(drawAllocations) / static_cast<double>(frames);
}

void BM_HudFrame(benchmark::State& state)
{
    run(state, true);
}
BENCHMARK(BM_HudFrame)->Iterations(600)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EmptyStageFrame(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_EmptyStageFrame)->Iterations(600)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
