#pragma once
// Garbage-collection requests: the caller has just let go of much (a download, a screen) and asks
// that memory held only for reuse be given back; each cache that registered a hook trims itself.

#include "engine/app/CallbackList.hpp"

#include <functional>

namespace vesk::engine {

class GarbageCollector {
public:
    [[nodiscard]] Subscription addHook(std::function<void()> hook) { return hooks_.add(std::move(hook)); }
    // Runs every hook in registration order.
    void collect()
    {
        ++requests_;
        hooks_();
    }
    [[nodiscard]] int requests() const { return requests_; }

private:
    CallbackList<> hooks_;
    int requests_ = 0;
};

} // namespace vesk::engine
