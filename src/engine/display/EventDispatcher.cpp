/*
 * Stores each dispatcher's listeners in a registry on the heap, to which handles hold only weak
 * references, so handle and dispatcher may be destroyed in either order. Dispatching runs the
 * matching listeners of the target and then, for a bubbling event, those of each parent in turn.
 * Listeners may unregister others or destroy the dispatcher in mid-dispatch, so the code holds the
 * registry itself and asks it what is still valid.
 */
#include "engine/display/EventDispatcher.hpp"

#include <algorithm>
#include <array>

namespace vesk::engine {

struct ListenerHandle::Registry {
    struct Entry {
        std::uint64_t id;
        std::string type;
        // Shared so that a dispatch can hold the function while it runs, even if the listener
        // unregisters itself.
        std::shared_ptr<EventDispatcher::Listener> listener;
    };
    std::vector<Entry> entries;
    // Ids start at 1 and are not reused; 0 is left for handles that own no registration.
    std::uint64_t nextId = 1;
    bool alive = true;

    void remove(std::uint64_t id)
    {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    [[nodiscard]] bool contains(std::uint64_t id) const
    {
        return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    }
};

ListenerHandle::ListenerHandle(std::weak_ptr<Registry> registry, std::uint64_t id)
    : registry_(std::move(registry)), id_(id)
{
}

ListenerHandle::ListenerHandle(ListenerHandle&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0))
{
}

ListenerHandle& ListenerHandle::operator=(ListenerHandle&& other) noexcept
{
    if (this != &other) {
        // Gives up the registration held so far before taking over the other one; the self-check
        // keeps a handle from dropping its own.
        reset();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ListenerHandle::~ListenerHandle()
{
    reset();
}

void ListenerHandle::reset()
{
    // The lock fails once the registry is gone, and an id already removed matches no entry, so
    // repeated or late calls do nothing.
    if (const auto registry = registry_.lock()) {
        registry->remove(id_);
    }
    registry_.reset();
    id_ = 0;
}

bool ListenerHandle::active() const
{
    const auto registry = registry_.lock();
    return registry && registry->contains(id_);
}

EventDispatcher::EventDispatcher() : registry_(std::make_shared<ListenerHandle::Registry>()) {}

EventDispatcher::~EventDispatcher()
{
    // A running dispatch may still hold the registry. Emptying it makes contains() fail for the
    // listeners not yet run, and the alive flag ends the bubbling.
    registry_->entries.clear();
    registry_->alive = false;
}

ListenerHandle EventDispatcher::addEventListener(const std::string& type, Listener listener)
{
    const auto id = registry_->nextId++;
    registry_->entries.push_back({id, type, std::make_shared<Listener>(std::move(listener))});
    // Called after the entry is stored, so an override already finds it through
    // hasEventListener().
    listenerAdded(type);
    // The handle must be kept: if the caller drops it, its destructor unregisters the listener at
    // once.
    return ListenerHandle(registry_, id);
}

bool EventDispatcher::hasEventListener(const std::string& type) const
{
    return std::any_of(registry_->entries.begin(), registry_->entries.end(),
                       [&type](const auto& e) { return e.type == type; });
}

void EventDispatcher::removeEventListeners(const std::string& type)
{
    std::erase_if(registry_->entries, [&type](const auto& e) { return type.empty() || e.type == type; });
}

void EventDispatcher::dispatchEvent(Event& event)
{
    event.target_ = this;
    // Clearing the flags lets one Event be sent repeatedly, as a container's broadcast does,
    // without a stop in one dispatch carrying over to the next.
    event.stopped_ = event.stoppedNow_ = false;
    // A listener may destroy the dispatcher it runs on; its registry says whether it still lives.
    auto current = registry_;
    invokeListeners(event);
    if (!event.bubbles()) {
        return;
    }
    // `current` belongs to the node whose listeners ran last and is tested before that node is
    // touched again. The parent is asked for only after those listeners have run, so bubbling
    // follows the tree as they left it.
    for (auto* node = this; current->alive && !event.stopped_;) {
        node = node->bubbleParent();
        if (!node) {
            break;
        }
        current = node->registry_;
        node->invokeListeners(event);
    }
}

void EventDispatcher::dispatchEventWith(const std::string& type, bool bubbles, std::any data)
{
    Event event(type, bubbles, std::move(data));
    dispatchEvent(event);
}

void EventDispatcher::invokeListeners(Event& event)
{
    // Listeners may add or remove registrations, or destroy this dispatcher: work on a snapshot
    // and keep the registry alive; a listener removed meanwhile is skipped.
    // The first few go on the stack: most dispatches have one or two listeners and allocate nothing.
    const auto registry = registry_;
    using Entry = std::pair<std::uint64_t, std::shared_ptr<Listener>>;
    constexpr std::size_t ON_STACK = 4;
    std::array<Entry, ON_STACK> first;
    std::vector<Entry> rest;
    std::size_t count = 0;
    for (const auto& entry : registry->entries) {
        if (entry.type == event.type()) {
            if (count < ON_STACK) {
                first[count] = {entry.id, entry.listener};
            } else {
                rest.emplace_back(entry.id, entry.listener);
            }
            ++count;
        }
    }
    event.currentTarget_ = this;
    // stopImmediatePropagation() ends this loop, while stopPropagation() lets the remaining
    // listeners here finish. With six matches, i = 5 reads rest[1]. The loop uses only locals and
    // the event, as `this` may be gone after a call.
    for (std::size_t i = 0; i < count && !event.stoppedNow_; ++i) {
        const auto& [id, listener] = i < ON_STACK ? first[i] : rest[i - ON_STACK];
        if (registry->contains(id)) {
            (*listener)(event);
        }
    }
}

} // namespace vesk::engine
