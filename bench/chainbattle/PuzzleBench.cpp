// The chain battle's puzzle with a full, running board (30 spheres of the seeded fill, the timer
// waiting for the first touch so the turn never ends) on a fake scene:
// - BM_PuzzleFrame: one frame with the background's blink on, the update (the scheduler and the
//   stage's frame: the board's step, the spheres' clips, the trail) and the draw submission timed
//   apart on this thread's CPU clock with their allocations, against 20% of a 16.7 ms frame
//   (3.3 ms); the baseline is an empty stage's frame.
// - BM_PuzzleStep and BM_BareBox2dStep: one step of the board (spawn check, physics step, kicks,
//   put-backs, view sync) against a bare Box2D world of the same 30 circles and walls, built from
//   the board's bodies as they stand after the fill; each step timed on this thread's CPU clock,
//   mean and 99th percentile. The figure is the median ratio of 40 interleaved rounds of 300
//   steps, at most 1.3.

#include "vesk/chainbattle/ChainBattle.hpp"
#include "vesk/chainbattle/ISphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/model/data/QuestScore.hpp"

#include "engine/physics/PhysicsSpace.hpp"

#include "BattleBenchStage.hpp"
#include "support/ChainBattleData.hpp"
#include "support/FakeAssets.hpp"
#include "ui/FrameTimer.hpp"
#include "ui/InterleavedRatio.hpp"
#include "ui/StepTimes.hpp"
#include "vesk/chainbattle/FakeBattleScene.hpp"
#include "vesk/chainbattle/particle/RadialEmitter.hpp"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace vesk;
using namespace vesk::chainbattle;

struct Puzzle : vesk::bench::BattleBenchStage {
    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    std::shared_ptr<ChainBattleBean> battle = std::make_shared<ChainBattleBean>();
    model::QuestScore score;
    std::shared_ptr<chainbattle::testing::FakeScene> scene;
    std::shared_ptr<ChainBattle> puzzle;
    std::mt19937 engine{5};

    Puzzle(bool full, bool blink)
    {
        if (full) {
            build(blink);
        }
        warmUp(240, [this] { advance(); });
    }
    ~Puzzle()
    {
        if (puzzle) {
            puzzle->removeFromParent(true);
        }
    }

    void build(bool blink)
    {
        for (const char* name : {"battle_sphere_eff_white01", "battle_sphere_eff_white02"}) {
            files->add(std::string("particle/") + name + ".xml", chainbattle::testing::RADIAL);
            assets->enqueueWithName(std::string("particle/") + name + ".xml", std::nullopt, nullptr);
        }
        assets->loadQueue({});
        const auto data = vesk::testing::battleData();
        battle->partyBean = std::make_shared<ChainBattlePartyBean>(*data->party);
        for (const auto& member : *data->party->characterList) {
            battle->partyBean->addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
        }
        battle->partyBean->hp = battle->partyBean->maxHp;
        battle->enemyList.push_back(
            std::make_shared<ChainBattleEnemyBean>(*vesk::testing::battleEnemy(1, 100000, std::nullopt)));
        AvatarBattleScreen::Services services;
        services.players = {&juggler, renderer.get()};
        services.random = [this] { return std::uniform_real_distribution<double>(0, 1)(engine); };
        puzzle = std::make_shared<ChainBattle>(
            bundle(), assets, std::make_shared<ChainBattleSspjProjectsBean>(), battle, score, nullptr,
            nullptr, services, chainbattle::testing::fakeSceneFactory(scene));
        stage->addChild(puzzle);
        puzzle->start();
        scene->raise(AvatarBattleScreen::CHAIN_BATTLE_START);
        // The fade-in, then the fill of one sphere a step.
        for (int frame = 0; frame < 120; ++frame) {
            advance();
        }
        if (blink) {
            puzzle->bgBlinkStart();
        }
    }
    // One step of the board alone: the scheduler moves the puzzle's clock, then the puzzle hears
    // its frame.
    void moveClock() { juggler.advanceTime(FRAME); }
    void step() { puzzle->dispatchEventWith(engine::DisplayObject::ENTER_FRAME, false, FRAME); }
};

// The board's bodies as bare Box2D: the same walls, circles, materials, positions and velocities.
struct BareWorld {
    static constexpr float M = engine::PhysicsSpace::UNITS_PER_METRE;
    b2World world{b2Vec2(0, 0)};

    explicit BareWorld(const ChainBattle& puzzle)
    {
        world.SetAllowSleeping(false);
        const std::array<engine::PhysicsBox, 4> walls{{{-200, -200, 1040, 200},
                                                       {-200, 908, 1040, 200},
                                                       {-200, -200, 200, 1308},
                                                       {640, -200, 200, 1308}}};
        b2BodyDef wallDef;
        b2Body* wallBody = world.CreateBody(&wallDef);
        for (const auto& box : walls) {
            b2PolygonShape shape;
            shape.SetAsBox(box.width / 2 / M, box.height / 2 / M,
                           b2Vec2((box.left + box.width / 2) / M, (box.top + box.height / 2) / M), 0);
            wallBody->CreateFixture(&shape, 0);
        }
        const auto& space = *puzzle.physicalSpace();
        for (const auto& sphere : puzzle.sphereList()) {
            const auto at = space.position(sphere->physicalBody());
            const auto velocity = space.velocity(sphere->physicalBody());
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(at.x / M, at.y / M);
            def.linearVelocity.Set(velocity.x / M, velocity.y / M);
            b2Body* body = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = (std::dynamic_pointer_cast<SpecialSphere>(sphere) ? 60.0f : 48.0f) / M;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.restitution = 1;
            fixture.density = 1;
            body->CreateFixture(&fixture);
        }
    }
    void step() { world.Step(1.0f / 30, 8, 3); }
};

void runFrame(benchmark::State& state, bool full)
{
    Puzzle puzzle(full, true);
    if (full && puzzle.puzzle->sphereList().size() != ChainBattle::MAX_SPHERE) {
        state.SkipWithError("the board is not full");
        return;
    }
    vesk::bench::timeFrames(
        state, [&] { puzzle.advance(); }, [&] { puzzle.draw(); });
}

[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_PuzzleFrame", runFrame);

void BM_PuzzleStep(benchmark::State& state)
{
    Puzzle puzzle(true, false);
    std::vector<double> times;
    times.reserve(3000);
    for (auto _ : state) {
        puzzle.moveClock();
        const double t0 = vesk::bench::threadSeconds();
        puzzle.step();
        times.push_back(vesk::bench::threadSeconds() - t0);
    }
    vesk::bench::reportStepTimes(state, times);
}
BENCHMARK(BM_PuzzleStep)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BareBox2dStep(benchmark::State& state)
{
    Puzzle puzzle(true, false);
    BareWorld world(*puzzle.puzzle);
    std::vector<double> times;
    times.reserve(3000);
    for (auto _ : state) {
        const double t0 = vesk::bench::threadSeconds();
        world.step();
        times.push_back(vesk::bench::threadSeconds() - t0);
    }
    vesk::bench::reportStepTimes(state, times);
}
BENCHMARK(BM_BareBox2dStep)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Puzzle puzzle(true, false);
    BareWorld world(*puzzle.puzzle);
    const auto steps = [&puzzle] {
        for (int i = 0; i < 300; ++i) {
            puzzle.moveClock();
            puzzle.step();
        }
        return true;
    };
    const auto bare = [&world] {
        for (int i = 0; i < 300; ++i) {
            world.step();
        }
        return true;
    };
    vesk::bench::printRatio("puzzle step", "bare Box2D", vesk::bench::interleavedRatio(40, 1, steps, bare),
                            1.3);
    return 0;
}
