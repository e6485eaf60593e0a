#pragma once
// Waits for the first touch that begins anywhere on the stage of a widget.

#include "engine/display/EventDispatcher.hpp"

#include <functional>

namespace vesk::engine {
class DisplayObject;
class Touch;
} // namespace vesk::engine

namespace vesk::chainbattle {

class StageTouch {
public:
    StageTouch() = delete;

    // Registers the listener on the widget's stage (Error when the widget is not on one); `onTouch`
    // gets the beginning touch. The caller keeps the handle and drops it to stop listening.
    [[nodiscard]] static engine::ListenerHandle firstTouch(const engine::DisplayObject& widget,
                                                           std::function<void(const engine::Touch&)> onTouch);
};

} // namespace vesk::chainbattle
