#pragma once
// An ordered list of callbacks with RAII registrations. Callbacks may add or remove registrations,
// or destroy the list's owner, while the list runs: a callback removed meanwhile is not called.

#include "engine/app/Subscription.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vesk::engine {

template <typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() : state_(std::make_shared<State>()) {}
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    [[nodiscard]] Subscription add(Callback callback)
    {
        const auto id = state_->nextId++;
        state_->slots.push_back(std::make_shared<Slot>(Slot{id, std::move(callback), true}));
        return Subscription(state_, id);
    }

    [[nodiscard]] bool empty() const { return state_->slots.empty(); }
    [[nodiscard]] std::size_t size() const { return state_->slots.size(); }

    // Calls each callback in registration order through invoke(callback), so the caller can wrap
    // each call (for example to catch what it throws). Registrations added meanwhile wait for the next run.
    template <typename Invoke>
    void forEach(Invoke&& invoke) const
    {
        const auto snapshot = state_->slots;
        for (const auto& slot : snapshot) {
            if (slot->alive) {
                const auto callback = slot->callback;
                invoke(callback);
            }
        }
    }

    void operator()(Args... args) const
    {
        forEach([&](const Callback& callback) { callback(args...); });
    }

private:
    struct Slot {
        std::uint64_t id;
        Callback callback;
        bool alive;
    };
    struct State : SubscriptionOwner {
        std::vector<std::shared_ptr<Slot>> slots;
        std::uint64_t nextId = 1;

        void unsubscribe(std::uint64_t id) override
        {
            std::erase_if(slots, [id](const auto& slot) {
                if (slot->id != id) {
                    return false;
                }
                slot->alive = false;
                return true;
            });
        }
        [[nodiscard]] bool isSubscribed(std::uint64_t id) const override
        {
            return std::any_of(slots.begin(), slots.end(), [id](const auto& slot) { return slot->id == id; });
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace vesk::engine
