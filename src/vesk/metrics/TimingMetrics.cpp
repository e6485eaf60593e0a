/*
 * Measures a time span and reports it as a timing hit through Tracker. All stopwatches read one
 * replaceable clock function, start() keeps its reading, and stopAndSend() sends the difference.
 */
#include "vesk/metrics/TimingMetrics.hpp"

#include "vesk/metrics/Tracker.hpp"

#include <chrono>

namespace vesk::metrics {

namespace {

std::int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A function-local static, so the clock is ready even for a stopwatch built during static
// initialization.
TimingMetrics::TimeSource& timeSource()
{
    static TimingMetrics::TimeSource source = steadyMilliseconds;
    return source;
}

} // namespace

void TimingMetrics::setTimeSource(TimeSource source)
{
    timeSource() = source ? std::move(source) : TimeSource(steadyMilliseconds);
}

TimingMetrics::TimingMetrics(std::string category_, std::string variableName_,
                             std::optional<std::string> label_, bool autoStart)
    : category(std::move(category_)), variableName(std::move(variableName_)), label(std::move(label_))
{
    if (autoStart) {
        start();
    }
}

void TimingMetrics::start()
{
    startTime = timeSource()();
}

// Both readings have to come from the same clock; after setTimeSource() a running stopwatch needs
// start() again.
std::int64_t TimingMetrics::elapsedTime() const
{
    return timeSource()() - startTime;
}

void TimingMetrics::stopAndSend()
{
    result = elapsedTime();
    // A clock that ran backwards is sent as 0, while `result` keeps the negative value.
    Tracker::sendTiming(category, variableName, static_cast<std::uint32_t>(std::max<std::int64_t>(result, 0)),
                        label);
}

} // namespace vesk::metrics
