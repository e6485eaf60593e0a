/*
 * Passes a load request to the bridge and hands its outcome to the listeners as an
 * AsyncLoaderEvent. Each listener is registered with the base dispatcher, and its handle is kept
 * in recorded_; erasing that record is what unregisters it.
 */
#include "vesk/external/AsyncLoader.hpp"

#include "vesk/external/NativeUtil.hpp"

#include <algorithm>

namespace vesk::external {

AsyncLoader::AsyncLoader() : AsyncLoader(NativeUtil::getInstance()) {}

AsyncLoader::AsyncLoader(NativeUtil& bridge) : bridge_(&bridge) {}

// Add listeners before this call: a load that cannot be started dispatches IO_ERROR before load
// returns. The loader must already be owned by a shared_ptr, or shared_from_this throws.
void AsyncLoader::load(const std::string& newPath, int newType, const native::LoadOptions& options)
{
    type = newType;
    path = newPath;
    bridge_->loadAsync(shared_from_this(), newPath, newType, options);
}

AsyncLoader::ListenerId AsyncLoader::addEventListener(const std::string& eventType, Listener listener)
{
    const ListenerId id = nextId_++;
    recorded_[eventType].push_back(
        {id, engine::EventDispatcher::addEventListener(eventType, std::move(listener))});
    return id;
}

void AsyncLoader::removeEventListener(const std::string& eventType, ListenerId id)
{
    const auto found = recorded_.find(eventType);
    if (found == recorded_.end()) {
        return;
    }
    std::erase_if(found->second, [id](const Recorded& r) { return r.id == id; });
}

void AsyncLoader::removeEventListeners(const std::string& eventType)
{
    if (eventType.empty()) {
        recorded_.clear();
        return;
    }
    recorded_.erase(eventType);
}

std::size_t AsyncLoader::recordedListenerCount(const std::string& eventType) const
{
    const auto found = recorded_.find(eventType);
    return found == recorded_.end() ? 0 : found->second.size();
}

// The event lives on the stack, so a listener must not keep a pointer to it after returning.
void AsyncLoader::dispatchEventWith(const std::string& eventType, AsyncLoaderEventData data)
{
    AsyncLoaderEvent event(eventType, std::move(data));
    dispatchEvent(event);
}

} // namespace vesk::external
