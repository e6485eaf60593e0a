// One frame of 1,000 endless eased tweens of x and y on the scheduler, against a plain loop that
// computes the same eased positions into the same objects. Prints the ratio.

#include "RatioReporter.hpp"

#include "engine/display/Juggler.hpp"
#include "engine/display/Transitions.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace vesk::engine;

constexpr int kObjects = 1000;
constexpr double kFrame = 1.0 / 60.0;

struct Point {
    float x = 0.0F;
    float y = 0.0F;
};

void plainLoop(benchmark::State& state)
{
    std::vector<Point> points(kObjects);
    const auto ease = Transitions::get(Transitions::EASE_IN_OUT);
    double time = 0.0;
    for (auto _ : state) {
        time += kFrame;
        for (int i = 0; i < kObjects; ++i) {
            double phase = time / (1.0 + i * 0.001);
            phase -= static_cast<long>(phase);
            const double r = ease(phase);
            points[i].x = static_cast<float>(100.0 * r);
            points[i].y = static_cast<float>(200.0 * r);
        }
        benchmark::DoNotOptimize(points.data());
    }
}

void juggler(benchmark::State& state)
{
    std::vector<Point> points(kObjects);
    Juggler scheduler;
    for (int i = 0; i < kObjects; ++i) {
        scheduler.tween(1.0 + i * 0.001, Transitions::EASE_IN_OUT)
            ->animate(points[i].x, 100.0)
            .animate(points[i].y, 200.0)
            .setRepeatCount(0);
    }
    for (auto _ : state) {
        scheduler.advanceTime(kFrame);
        benchmark::DoNotOptimize(points.data());
    }
}

BENCHMARK(plainLoop);
BENCHMARK(juggler);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "juggler", "plainLoop", 5.0);
}
