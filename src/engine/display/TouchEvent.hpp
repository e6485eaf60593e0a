#pragma once
// A bubbling "touch" event sent to the object a touch hit; it carries every current touch.

#include "engine/display/Event.hpp"
#include "engine/display/Touch.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace vesk::engine {

class TouchEvent : public Event {
public:
    static constexpr const char* TOUCH = "touch";

    explicit TouchEvent(std::vector<std::shared_ptr<Touch>> touches)
        : Event(TOUCH, true), touches_(std::move(touches))
    {
    }

    [[nodiscard]] const std::vector<std::shared_ptr<Touch>>& touches() const { return touches_; }
    // The first touch on `target` or inside it, optionally of one phase; null when none.
    [[nodiscard]] const Touch* touch(const DisplayObject& target, std::optional<TouchPhase> phase = {}) const
    {
        for (const auto& t : touches_) {
            if (t->isTouching(target) && (!phase || t->phase() == *phase)) {
                return t.get();
            }
        }
        return nullptr;
    }
    [[nodiscard]] bool interactsWith(const DisplayObject& target) const { return touch(target) != nullptr; }

private:
    std::vector<std::shared_ptr<Touch>> touches_;
};

} // namespace vesk::engine
