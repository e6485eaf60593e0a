/*
 * Runs the benchmarks through a console reporter that also remembers each result by name, then
 * divides the measured time by the baseline's. runWithRatio() is the entry point for a benchmark
 * program's main; time() and counter() can be asked only after the runs have been reported.
 */
#pragma once
// Runs the registered benchmarks and prints the ratio of one against its baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace vesk::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // A later run of the same name replaces the earlier one. The time is per iteration in
            // the run's own unit, so a ratio needs both benchmarks to use the same unit.
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
            for (const auto& [key, counter] : run.counters) {
                counters_[run.benchmark_name() + "." + key] = counter.value;
            }
        }
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    [[nodiscard]] double time(const std::string& name) const
    {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : found->second;
    }

    // A counter of a run, as reported (0 when missing).
    [[nodiscard]] double counter(const std::string& name, const std::string& key) const
    {
        const auto found = counters_.find(name + "." + key);
        return found == counters_.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};

inline std::string machineName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            // Skips the colon and the space after it: "model name : X" gives "X".
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown machine";
}

inline int runWithRatio(int argc, char** argv, const std::string& measured, const std::string& baseline,
                        double target)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double base = reporter.time(baseline);
    // A baseline that did not run, for example because a filter left it out, has time 0, and no
    // ratio is printed. The target is only shown: missing it does not change the exit code.
    if (base > 0) {
        const double ratio = reporter.time(measured) / base;
        std::printf("machine: %s\nratio %s / %s = %.2f (target at most %.2f)\n", machineName().c_str(),
                    measured.c_str(), baseline.c_str(), ratio, target);
    }
    return 0;
}

} // namespace vesk::bench
