#pragma once
// One finger (or the mouse) on the stage: its id, phase, position in stage units and the object
// it began on.

#include "engine/display/Point.hpp"
#include "engine/display/TouchPhase.hpp"

#include <memory>

namespace vesk::engine {

class DisplayObject;

class Touch {
public:
    explicit Touch(int id) : id_(id) {}

    [[nodiscard]] int id() const { return id_; }
    [[nodiscard]] TouchPhase phase() const { return phase_; }
    [[nodiscard]] Point global() const { return global_; }
    [[nodiscard]] Point previousGlobal() const { return previous_; }
    [[nodiscard]] std::shared_ptr<DisplayObject> target() const { return target_.lock(); }
    // The position in the space of a display object.
    [[nodiscard]] Point location(const DisplayObject& space) const;
    [[nodiscard]] Point previousLocation(const DisplayObject& space) const;
    // Whether the touch's target is `object` or lies inside it.
    [[nodiscard]] bool isTouching(const DisplayObject& object) const;

    void setPhase(TouchPhase phase) { phase_ = phase; }
    void moveTo(Point global)
    {
        previous_ = global_;
        global_ = global;
    }
    void setTarget(const std::shared_ptr<DisplayObject>& target) { target_ = target; }

private:
    int id_;
    TouchPhase phase_ = TouchPhase::Hover;
    Point global_;
    Point previous_;
    std::weak_ptr<DisplayObject> target_;
};

} // namespace vesk::engine
