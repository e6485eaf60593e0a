/*
 * Listens for touches on the whole stage rather than on the widget, and passes on the first
 * beginning touch of an event.
 */
#include "vesk/chainbattle/util/StageTouch.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/TouchEvent.hpp"

namespace vesk::chainbattle {

engine::ListenerHandle StageTouch::firstTouch(const engine::DisplayObject& widget,
                                              std::function<void(const engine::Touch&)> onTouch)
{
    // The stage is looked up once, at this call, so the widget must already have been added to it.
    engine::Stage* stage = widget.stage();
    if (!stage) {
        throw engine::Error("A touch prompt must be on the stage when it plays");
    }
    return stage->addEventListener(engine::TouchEvent::TOUCH,
                                   [onTouch = std::move(onTouch)](engine::Event& event) {
                                       const auto* touches = dynamic_cast<engine::TouchEvent*>(&event);
                                       if (!touches) {
                                           return;
                                       }
                                       for (const auto& touch : touches->touches()) {
                                           if (touch->phase() == engine::TouchPhase::Began) {
                                               onTouch(*touch);
                                               // Several fingers landing in one event give a single
                                               // call. The listener itself stays registered, so a
                                               // later event with a beginning touch calls again
                                               // until the handle is dropped.
                                               return;
                                           }
                                       }
                                   });
}

} // namespace vesk::chainbattle
