#pragma once
// Times a measured path against its baseline in alternation, so that a change in the machine's
// load falls on both: each round runs one then the other (the order swapped every round) and
// gives one ratio; the figure is the median of the rounds' ratios, with their spread. A first
// round warms both up and is not counted.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace vesk::bench {

struct RatioSpread {
    // Median time of one run of each, in milliseconds.
    double measuredMs = 0;
    double baselineMs = 0;
    // Median of the rounds' ratios, the middle half of them, and all of them.
    double median = 0;
    double lowerQuartile = 0;
    double upperQuartile = 0;
    double lowest = 0;
    double highest = 0;
    int rounds = 0;
};

namespace detail {

// The value at fraction `at` (0..1) of a sorted list.
inline double quantile(const std::vector<double>& sorted, double at)
{
    return sorted[static_cast<std::size_t>(at * static_cast<double>(sorted.size() - 1) + 0.5)];
}

} // namespace detail

// Each round times `perRound` runs of `measured` and of `baseline`. A callable returns false when
// it failed; the measurement then stops and reports no rounds.
template <typename Measured, typename Baseline>
RatioSpread interleavedRatio(int rounds, int perRound, Measured&& measured, Baseline&& baseline)
{
    using Clock = std::chrono::steady_clock;
    const auto timeRuns = [perRound](auto& run, double& ms) {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            if (!run()) {
                return false;
            }
        }
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / perRound;
        return true;
    };
    std::vector<double> ratios;
    std::vector<double> measuredTimes;
    std::vector<double> baselineTimes;
    for (int round = -1; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        const bool ok = round % 2 == 0 ? timeRuns(measured, a) && timeRuns(baseline, b)
                                       : timeRuns(baseline, b) && timeRuns(measured, a);
        if (!ok || b <= 0) {
            return {};
        }
        if (round < 0) {
            continue;
        }
        ratios.push_back(a / b);
        measuredTimes.push_back(a);
        baselineTimes.push_back(b);
    }
    if (ratios.empty()) {
        return {};
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(measuredTimes.begin(), measuredTimes.end());
    std::sort(baselineTimes.begin(), baselineTimes.end());
    return {.measuredMs = detail::quantile(measuredTimes, 0.5),
            .baselineMs = detail::quantile(baselineTimes, 0.5),
            .median = detail::quantile(ratios, 0.5),
            .lowerQuartile = detail::quantile(ratios, 0.25),
            .upperQuartile = detail::quantile(ratios, 0.75),
            .lowest = ratios.front(),
            .highest = ratios.back(),
            .rounds = rounds};
}

inline void printRatio(const char* measured, const char* baseline, const RatioSpread& r, double target)
{
    if (r.rounds == 0) {
        std::printf("ratio %s / %s: not measured\n", measured, baseline);
        return;
    }
    std::printf("%s: %.3f ms, %s: %.3f ms (medians of %d rounds)\n", measured, r.measuredMs, baseline,
                r.baselineMs, r.rounds);
    std::printf("ratio %s / %s = %.2f (middle half %.2f-%.2f, all %.2f-%.2f; target at most %.2f)\n",
                measured, baseline, r.median, r.lowerQuartile, r.upperQuartile, r.lowest, r.highest, target);
}

} // namespace vesk::bench
