#pragma once
// A screen's or dialog's share of pending callbacks: what wrap() gives does nothing once the group
// was cancelled or destroyed, so a reply for a disposed screen calls nothing.

#include <functional>
#include <memory>

namespace vesk::net {

class CallbackGroup {
public:
    CallbackGroup() = default;
    CallbackGroup(const CallbackGroup&) = delete;
    CallbackGroup& operator=(const CallbackGroup&) = delete;

    template <typename... Args>
    [[nodiscard]] std::function<void(Args...)> wrap(std::function<void(Args...)> callback) const
    {
        return [alive = std::weak_ptr<const bool>(alive_), callback = std::move(callback)](Args... args) {
            if (alive.lock()) {
                callback(args...);
            }
        };
    }
    template <typename Signature, typename Callable>
    [[nodiscard]] std::function<Signature> wrap(Callable&& callable) const
    {
        return wrap(std::function<Signature>(std::forward<Callable>(callable)));
    }

    // Silences every callback wrapped so far; later ones work again.
    void cancelAll() { alive_ = std::make_shared<const bool>(true); }

private:
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace vesk::net
