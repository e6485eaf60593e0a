// 2,000 live particles: one simulation step plus the batch's vertices, against a plain loop that
// integrates the same particles (the same motion and ageing) into a vertex buffer.

#include "RatioReporter.hpp"

#include "engine/particles/ParticleSystem.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using vesk::engine::ParticleConfig;
using vesk::engine::ParticleSystem;
using vesk::engine::ParticleVertex;

// Turns on gravity, radial and tangential pull, and changes of size, rotation and colour together,
// so that the terms of the plain loop have a counterpart in the system's work. BM_PlainLoop
// repeats gravityY as its own constant, so the two must change together.
ParticleConfig config()
{
    ParticleConfig c;
    c.maxParticles = 2000;
    c.lifespan = 1000; // nobody dies during the run
    c.speed = 50;
    c.speedVariance = 20;
    c.angleVariance = 180;
    c.gravityY = 30;
    c.radialAcceleration = 5;
    c.tangentialAcceleration = 5;
    c.startSize = 20;
    c.endSize = 5;
    c.rotationEnd = 90;
    c.endColor = {0.5, 0.2, 0.1, 0};
    return c;
}

ParticleSystem filled()
{
    ParticleSystem system(config());
    system.start();
    system.advanceTime(1000); // emits the 2,000
    // With emission stopped, the number of particles stays fixed while the benchmarks step them.
    system.stop();
    return system;
}

void BM_ParticleSystem(benchmark::State& state)
{
    ParticleSystem system = filled();
    std::vector<ParticleVertex> vertices;
    for (auto _ : state) {
        // The step is tiny so that long runs barely age the particles: a million iterations add up
        // to 1 against the lifespan of 1000.
        system.advanceTime(1e-6);
        system.vertices(vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_ParticleSystem);

void BM_PlainLoop(benchmark::State& state)
{
    // Held by value, as the system returned by filled() is a temporary that ends with this
    // statement.
    std::vector<vesk::engine::Particle> particles = filled().particles();
    std::vector<ParticleVertex> vertices(particles.size() * 4);
    const double dt = 1e-6;
    const double gx = 0, gy = 30;
    for (auto _ : state) {
        ParticleVertex* v = vertices.data();
        for (auto& p : particles) {
            p.age += dt;
            const double dx = p.x - p.startX, dy = p.y - p.startY;
            // The floor avoids dividing by zero for a particle still at its start: there dx and dy
            // are 0, so rx and ry come out 0 and only gravity acts.
            const double d = std::max(0.01, std::sqrt(dx * dx + dy * dy));
            const double rx = dx / d, ry = dy / d;
            // (rx, ry) points away from the start and (-ry, rx) is that direction turned by a
            // quarter. For an offset of (3, 4), d is 5; with both accelerations at 5, x gains 3 -
            // 4 = -1 and y gains 30 + 4 + 3 = 37, each times dt.
            p.velocityX += (gx + rx * p.radialAcceleration - ry * p.tangentialAcceleration) * dt;
            p.velocityY += (gy + ry * p.radialAcceleration + rx * p.tangentialAcceleration) * dt;
            // Uses the velocity just updated, so the order of these steps affects the result.
            p.x += p.velocityX * dt;
            p.y += p.velocityY * dt;
            p.size += p.sizeDelta * dt;
            p.rotation += p.rotationDelta * dt;
            p.color.r += p.colorDelta.r * dt;
            p.color.g += p.colorDelta.g * dt;
            p.color.b += p.colorDelta.b * dt;
            p.color.a += p.colorDelta.a * dt;
            // Half the side: the four corners are (±h, ±h) turned about the centre. Unrotated, a
            // size of 20 at (100, 50) gives (90, 40), (110, 40), (90, 60) and (110, 60).
            const float h = static_cast<float>(p.size * 0.5);
            const float c = static_cast<float>(std::cos(p.rotation)),
                        s = static_cast<float>(std::sin(p.rotation));
            const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
            const float r = static_cast<float>(p.color.r), g = static_cast<float>(p.color.g);
            const float b = static_cast<float>(p.color.b), a = static_cast<float>(p.color.a);
            *v++ = {x - h * c + h * s, y - h * s - h * c, 0, 0, r, g, b, a};
            *v++ = {x + h * c + h * s, y + h * s - h * c, 1, 0, r, g, b, a};
            *v++ = {x - h * c - h * s, y - h * s + h * c, 0, 1, r, g, b, a};
            *v++ = {x + h * c - h * s, y + h * s + h * c, 1, 1, r, g, b, a};
        }
        // Letting the buffer's pointer escape keeps the compiler from dropping vertex writes that
        // nothing else reads.
        benchmark::DoNotOptimize(vertices.data());
    }
}
BENCHMARK(BM_PlainLoop);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the functions registered above.
    return vesk::bench::runWithRatio(argc, argv, "BM_ParticleSystem", "BM_PlainLoop", 2.0);
}
