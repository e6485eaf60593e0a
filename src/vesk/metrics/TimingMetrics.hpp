#pragma once
// A stopwatch for one analytics timing hit, on the run's clock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vesk::metrics {

class TimingMetrics {
public:
    static constexpr const char* VAR_NETWORK = "network";
    static constexpr const char* VAR_UNPACK = "unpack";
    static constexpr const char* VAR_ASSETS = "assets";
    static constexpr const char* VAR_DYNAMIC_ASSETS = "dynamicAssets";

    // Milliseconds of the run's clock; start-up hands in the frame loop's clock. An empty
    // function restores the default (the process's steady clock).
    using TimeSource = std::function<std::int64_t()>;
    static void setTimeSource(TimeSource source);

    TimingMetrics(std::string category, std::string variableName,
                  std::optional<std::string> label = std::nullopt, bool autoStart = true);

    // Restarts the clock.
    void start();
    [[nodiscard]] std::int64_t elapsedTime() const;
    // Stores the milliseconds since the start in `result` and sends them as a timing hit.
    void stopAndSend();

    std::string category;
    std::string variableName;
    std::optional<std::string> label;
    std::int64_t startTime = 0;
    std::int64_t result = 0;
};

} // namespace vesk::metrics
