#pragma once
// Dispatches events by string type to listeners; a registration returns a handle that
// unregisters the listener when it is destroyed, so a dead owner is never called back.

#include "engine/display/Event.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vesk::engine {

class EventDispatcher;

// Owns one listener registration. Move-only; reset() or destruction unregisters it.
class ListenerHandle {
public:
    ListenerHandle() = default;
    ListenerHandle(ListenerHandle&& other) noexcept;
    ListenerHandle& operator=(ListenerHandle&& other) noexcept;
    ListenerHandle(const ListenerHandle&) = delete;
    ListenerHandle& operator=(const ListenerHandle&) = delete;
    ~ListenerHandle();

    void reset();
    [[nodiscard]] bool active() const;

private:
    friend class EventDispatcher;
    struct Registry;
    ListenerHandle(std::weak_ptr<Registry> registry, std::uint64_t id);
    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

// A set of handles released together, for an owner's listeners.
class ListenerGroup {
public:
    void add(ListenerHandle handle) { handles_.push_back(std::move(handle)); }
    void clear() { handles_.clear(); }
    [[nodiscard]] std::size_t size() const { return handles_.size(); }

private:
    std::vector<ListenerHandle> handles_;
};

class EventDispatcher {
public:
    using Listener = std::function<void(Event&)>;

    EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    [[nodiscard]] ListenerHandle addEventListener(const std::string& type, Listener listener);
    [[nodiscard]] bool hasEventListener(const std::string& type) const;
    // Drops every listener of the type (or all, when empty); their handles become inactive.
    void removeEventListeners(const std::string& type = {});

    // Runs the listeners of this dispatcher, then of each bubble parent when the event bubbles.
    void dispatchEvent(Event& event);
    void dispatchEventWith(const std::string& type, bool bubbles = false, std::any data = {});

protected:
    // The next dispatcher up for bubbling; display objects answer their parent.
    [[nodiscard]] virtual EventDispatcher* bubbleParent() const { return nullptr; }
    // Called after a listener of the type was added.
    virtual void listenerAdded(const std::string& /*type*/) {}

private:
    void invokeListeners(Event& event);
    std::shared_ptr<ListenerHandle::Registry> registry_;
};

} // namespace vesk::engine
