// One fixed step of the puzzle's physics: 30 circles of radius 48 and 60 dropped at 200 units/s
// into the walled 640 x 908 board, through our space and through bare Box2D built the same way
// (same walls, bodies, materials, sleeping off, 8 velocity and 3 position iterations). Each
// repetition runs the same 3,000 steps from the start; every step is timed on this thread's CPU
// clock, and the mean and the 99th percentile are reported. The figure is our time against bare
// Box2D's, at most 1.1: the median ratio of 40 interleaved rounds of 300 steps.

#include "engine/physics/PhysicsSpace.hpp"

#include "ui/FrameTimer.hpp"
#include "ui/InterleavedRatio.hpp"
#include "ui/StepTimes.hpp"

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using vesk::engine::PhysicsBox;
using vesk::engine::PhysicsSpace;
using vesk::engine::Point;

constexpr std::array<PhysicsBox, 4> WALLS{
    {{-200, -200, 1040, 200}, {-200, 908, 1040, 200}, {-200, -200, 200, 1308}, {640, -200, 200, 1308}}};

struct Drop {
    Point at;
    float radius;
};

std::vector<Drop> thirty()
{
    std::vector<Drop> drops;
    for (int i = 0; i < 30; ++i) {
        drops.push_back({{60 + 104.0f * static_cast<float>(i % 6), 70 + 125.0f * static_cast<float>(i / 6)},
                         i % 7 == 0 ? 60.0f : 48.0f});
    }
    return drops;
}

struct OurWorld {
    PhysicsSpace space;
    OurWorld()
    {
        space.createStaticBody(WALLS);
        for (const Drop& drop : thirty()) {
            const auto body = space.createCircleBody({drop.radius, 1, 1});
            space.setPosition(body, drop.at);
            space.setVelocity(body, {0, 200});
            space.add(body);
        }
    }
    void step() { space.step(); }
};

struct BareWorld {
    static constexpr float M = PhysicsSpace::UNITS_PER_METRE;
    b2World world{b2Vec2(0, 0)};
    BareWorld()
    {
        world.SetAllowSleeping(false);
        b2BodyDef wallDef;
        b2Body* walls = world.CreateBody(&wallDef);
        for (const PhysicsBox& box : WALLS) {
            b2PolygonShape shape;
            shape.SetAsBox(box.width / 2 / M, box.height / 2 / M,
                           b2Vec2((box.left + box.width / 2) / M, (box.top + box.height / 2) / M), 0);
            walls->CreateFixture(&shape, 0);
        }
        for (const Drop& drop : thirty()) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(drop.at.x / M, drop.at.y / M);
            def.linearVelocity.Set(0, 200 / M);
            b2Body* body = world.CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = drop.radius / M;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.restitution = 1;
            fixture.density = 1;
            body->CreateFixture(&fixture);
        }
    }
    void step() { world.Step(1.0f / 30, 8, 3); }
};

template <class World>
void steps(benchmark::State& state)
{
    World world;
    std::vector<double> times;
    times.reserve(3000);
    for (auto _ : state) {
        const double t0 = vesk::bench::threadSeconds();
        world.step();
        times.push_back(vesk::bench::threadSeconds() - t0);
    }
    vesk::bench::reportStepTimes(state, times);
}

void BM_OurSpaceStep(benchmark::State& state)
{
    steps<OurWorld>(state);
}
BENCHMARK(BM_OurSpaceStep)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BareBox2dStep(benchmark::State& state)
{
    steps<BareWorld>(state);
}
BENCHMARK(BM_BareBox2dStep)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);

// Rounds of 300 steps each, the world going on from round to round.
template <class World>
struct Runner {
    World world;
    bool operator()()
    {
        for (int i = 0; i < 300; ++i) {
            world.step();
        }
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Runner<OurWorld> ours;
    Runner<BareWorld> bare;
    vesk::bench::printRatio("our space", "bare Box2D", vesk::bench::interleavedRatio(40, 1, ours, bare), 1.1);
    return 0;
}
