#pragma once
// Latency samples of a benchmark's client and the medians over its runs.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace vesk::bench {

class Latencies {
public:
    void add(std::chrono::steady_clock::duration latency)
    {
        micros_.push_back(std::chrono::duration<double, std::micro>(latency).count());
    }
    // The sample below which a share p (0..1) of them lie; 0 without samples.
    [[nodiscard]] double percentile(double p) const
    {
        if (micros_.empty()) {
            return 0;
        }
        auto sorted = micros_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[at];
    }
    [[nodiscard]] std::size_t size() const { return micros_.size(); }

private:
    std::vector<double> micros_;
};

inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace vesk::bench
