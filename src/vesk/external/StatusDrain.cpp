/*
 * Finds the route by the report's context when the report is taken out, not when it is queued, so
 * a route set later still gets the reports already waiting. The map of routes has no lock, so
 * setRoute, hasRoute and the draining calls belong on one thread.
 */
#include "vesk/external/StatusDrain.hpp"

namespace vesk::external {

StatusDrain::StatusDrain(LogSink log) : log_(std::move(log)) {}

StatusDrain& StatusDrain::process()
{
    static StatusDrain drain;
    return drain;
}

void StatusDrain::setRoute(const std::string& context, Route route)
{
    if (route) {
        routes_[context] = std::move(route);
    } else {
        routes_.erase(context);
    }
}

bool StatusDrain::hasRoute(const std::string& context) const
{
    return routes_.contains(context);
}

bool StatusDrain::drainOne()
{
    auto report = queue_.tryPop();
    if (!report) {
        return false;
    }
    const auto route = routes_.find(report->context);
    if (route == routes_.end()) {
        log_("native report without a route: " + report->context + " " + report->code + " " + report->level);
        return true;
    }
    // A copy: the route may replace itself while it runs.
    const Route call = route->second;
    call(report->code, report->level);
    return true;
}

void StatusDrain::drainPending()
{
    // The count is taken once, so reports queued by a running route wait for the next call: with 3
    // pending, at most 3 are taken.
    for (std::size_t pending = queue_.size(); pending > 0 && drainOne(); --pending) {
    }
}

engine::Subscription StatusDrain::attach(engine::FrameLoop& loop)
{
    return loop.addFrameHook([this] { drainPending(); });
}

} // namespace vesk::external
