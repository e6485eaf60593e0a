#pragma once
// Reports per-step times (seconds of thread CPU) as their mean and 99th percentile in µs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vesk::bench {

inline void reportStepTimes(benchmark::State& state, std::vector<double>& times)
{
    if (times.empty()) {
        return;
    }
    const double sum = std::accumulate(times.begin(), times.end(), 0.0);
    std::sort(times.begin(), times.end());
    state.counters["mean_us"] = sum / static_cast<double>(times.size()) * 1e6;
    state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
}

} // namespace vesk::bench
