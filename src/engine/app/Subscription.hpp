#pragma once
// A move-only registration handle: destroying or resetting it removes the registration, and it is
// safe to outlive whatever it registered with.

#include <cstdint>
#include <memory>

namespace vesk::engine {

// Implemented by whatever hands out subscriptions.
class SubscriptionOwner {
public:
    virtual ~SubscriptionOwner() = default;
    virtual void unsubscribe(std::uint64_t id) = 0;
    [[nodiscard]] virtual bool isSubscribed(std::uint64_t id) const = 0;
};

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<SubscriptionOwner> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id)
    {
    }
    Subscription(Subscription&& other) noexcept : owner_(std::move(other.owner_)), id_(other.id_)
    {
        other.id_ = 0;
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            owner_ = std::move(other.owner_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (const auto owner = owner_.lock()) {
            owner->unsubscribe(id_);
        }
        owner_.reset();
        id_ = 0;
    }
    [[nodiscard]] bool active() const
    {
        const auto owner = owner_.lock();
        return owner && owner->isSubscribed(id_);
    }

private:
    std::weak_ptr<SubscriptionOwner> owner_;
    std::uint64_t id_ = 0;
};

} // namespace vesk::engine
