#pragma once
// One load request as callers see it. It keeps its own record of the listeners added to it, per
// event type and in the order added, so that removeEventListeners can be the one clean-up call.
// Made with std::make_shared: a running load keeps its loader alive until it is dispatched.

#include "vesk/external/AsyncLoaderEvent.hpp"

#include "engine/display/EventDispatcher.hpp"
#include "native/nativeutil/LoadContent.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::external {

class NativeUtil;

class AsyncLoader : public engine::EventDispatcher, public std::enable_shared_from_this<AsyncLoader> {
public:
    using ListenerId = std::uint64_t;

    // Loads through the process's NativeUtil.
    AsyncLoader();
    explicit AsyncLoader(NativeUtil& bridge);

    // The last request made with this loader.
    int type = 0;
    std::string path;

    // Stores type and path, then starts the load; throws ArgumentError for a type outside 0..5.
    void load(const std::string& path, int type, const native::LoadOptions& options = {});

    // Registers a listener and records it under the type; the id removes it again. Listeners
    // are functions without identity, so each call records a new one.
    ListenerId addEventListener(const std::string& type, Listener listener);
    // Unregisters the listener and forgets it; the others keep their order.
    void removeEventListener(const std::string& type, ListenerId id);
    // With a type, unregisters every recorded listener of that type and forgets the type; without
    // one, does so for every recorded type.
    void removeEventListeners(const std::string& type = {});
    [[nodiscard]] std::size_t recordedListenerCount(const std::string& type) const;

    // Dispatches a new AsyncLoaderEvent of the type with the data.
    void dispatchEventWith(const std::string& type, AsyncLoaderEventData data);

private:
    struct Recorded {
        ListenerId id;
        engine::ListenerHandle handle;
    };

    NativeUtil* bridge_;
    std::map<std::string, std::vector<Recorded>> recorded_;
    ListenerId nextId_ = 1;
};

} // namespace vesk::external
