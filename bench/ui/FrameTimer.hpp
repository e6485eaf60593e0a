#pragma once
// The loop of the frame benchmarks: each frame's update and draw timed apart on this thread's CPU
// clock (a software GPU's raster threads are not counted) with their allocations, reported as the
// counters update_ms, draw_ms, update_allocs and draw_allocs, per frame, next to the baseline of an
// empty stage's frame. Counting allocations needs AllocationCounter.hpp, which this header
// includes: include it in one file of a program.

#include "ui/AllocationCounter.hpp"

#include <benchmark/benchmark.h>

#include <ctime>

namespace vesk::bench {

inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Update, typename Draw>
void timeFrames(benchmark::State& state, Update&& update, Draw&& draw)
{
    double updateSeconds = 0, drawSeconds = 0;
    long frames = 0, updateAllocations = 0, drawAllocations = 0;
    for (auto _ : state) {
        const long a0 = allocationCount();
        const double t0 = threadSeconds();
        update();
        const double t1 = threadSeconds();
        const long a1 = allocationCount();
        draw();
        const double t2 = threadSeconds();
        updateSeconds += t1 - t0;
        drawSeconds += t2 - t1;
        updateAllocations += a1 - a0;
        drawAllocations += allocationCount() - a1;
        ++frames;
    }
    const auto perFrame = [frames](double total) { return total / static_cast<double>(frames); };
    state.counters["update_ms"] = perFrame(updateSeconds) * 1e3;
    state.counters["draw_ms"] = perFrame(drawSeconds) * 1e3;
    state.counters["update_allocs"] = perFrame(static_cast<double>(updateAllocations));
    state.counters["draw_allocs"] = perFrame(static_cast<double>(drawAllocations));
}

// Registers the benchmark `name`, `run(state, true)`, and its baseline "BM_EmptyStageFrame",
// `run(state, false)`: 600 frames, five repetitions each. For a namespace-scope constant.
template <typename Run>
bool registerFrameBenchmarks(const char* name, Run run)
{
    benchmark::RegisterBenchmark(name, [run](benchmark::State& state) { run(state, true); })
        ->Iterations(600)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_EmptyStageFrame", [run](benchmark::State& state) { run(state, false); })
        ->Iterations(600)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    return true;
}

} // namespace vesk::bench
