#pragma once
// Gestures for tiles that are no list rows: a tap that selects a toggle-like target, and a long
// press. Both ignore a touch during which the owning scroller started to scroll.

#include "engine/display/EventDispatcher.hpp"

#include <functional>

namespace vesk::engine {

class DisplayObject;
class Scroller;

// Calls `onTap` when a touch that began on the target ends on it.
class TapToSelect {
public:
    TapToSelect(DisplayObject& target, std::function<void()> onTap, Scroller* scroller = nullptr);

private:
    DisplayObject& target_;
    std::function<void()> onTap_;
    ListenerHandle touch_;
    ListenerHandle scrollStart_;
    int touchId_ = -1;
};

// Calls `onLongPress` once a touch has stayed on the target, within `slop` units of where it
// began, for `duration` seconds. Time comes from the target's "enterFrame".
class LongPress {
public:
    LongPress(DisplayObject& target, std::function<void()> onLongPress, double duration = 0.5,
              Scroller* scroller = nullptr, float slop = 10);
    // Whether the last touch ended as a long press (so a tap handler can ignore it).
    [[nodiscard]] bool pressed() const { return pressed_; }

private:
    DisplayObject& target_;
    std::function<void()> onLongPress_;
    double duration_;
    float slop_;
    ListenerHandle touch_;
    ListenerHandle frame_;
    ListenerHandle scrollStart_;
    int touchId_ = -1;
    double held_ = 0;
    float startX_ = 0;
    float startY_ = 0;
    bool pressed_ = false;
};

} // namespace vesk::engine
