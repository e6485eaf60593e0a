#pragma once
// Wraps callbacks so that they run only while their owner lives: the owner ends the guard when
// it goes, and a callback that fires later does nothing.

#include <memory>
#include <utility>

namespace vesk::boot {

class LifeGuard {
public:
    template <typename F>
    [[nodiscard]] auto wrap(F callback) const
    {
        return [weak = std::weak_ptr<const char>(token_),
                callback = std::move(callback)](auto&&... args) mutable {
            if (weak.lock()) {
                callback(std::forward<decltype(args)>(args)...);
            }
        };
    }
    void end() { token_.reset(); }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};

} // namespace vesk::boot
