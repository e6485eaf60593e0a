#pragma once
// Takes the native side's status reports off the one thread-safe queue on the script thread and
// hands each, one at a time, to the route of the context that sent it. Registered as a frame hook,
// it empties the queue between frames.

#include "vesk/external/LogSink.hpp"

#include "engine/app/FrameLoop.hpp"
#include "native/common/StatusQueue.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vesk::external {

class StatusDrain {
public:
    using Route = std::function<void(const std::string& code, const std::string& level)>;

    explicit StatusDrain(LogSink log = stderrLogSink());
    StatusDrain(const StatusDrain&) = delete;
    StatusDrain& operator=(const StatusDrain&) = delete;

    // The drain of the running client, made on first use.
    [[nodiscard]] static StatusDrain& process();

    [[nodiscard]] native::StatusQueue& queue() { return queue_; }

    // Replaces the context's route; an empty route stops the routing.
    void setRoute(const std::string& context, Route route);
    [[nodiscard]] bool hasRoute(const std::string& context) const;

    // Routes the oldest report; false when there was none. A report without a route is dropped.
    bool drainOne();
    // Routes the reports that were queued when the call began, one after the other.
    void drainPending();
    // Registers drainPending as a hook of the frame loop.
    [[nodiscard]] engine::Subscription attach(engine::FrameLoop& loop);

private:
    native::StatusQueue queue_;
    std::map<std::string, Route> routes_;
    LogSink log_;
};

} // namespace vesk::external
