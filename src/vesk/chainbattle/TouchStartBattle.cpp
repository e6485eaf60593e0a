/*
 * Builds the prompt with its clip stopped; play then shows it and waits for a single touch, which
 * ends the wait before the completion runs.
 */
#include "vesk/chainbattle/TouchStartBattle.hpp"

#include "vesk/chainbattle/util/StageTouch.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

std::shared_ptr<TouchStartBattle> TouchStartBattle::create(Bundle bundle)
{
    auto widget = std::make_shared<TouchStartBattle>(std::move(bundle));
    widget->buildClip("TouchStartBattle").stop();
    return widget;
}

void TouchStartBattle::play(Completion cb)
{
    inEffect();
    setVisible(true);
    listeners_.add(StageTouch::firstTouch(*this, [this, cb = std::move(cb)](const engine::Touch&) {
        // Clearing the listeners can destroy this lambda along with its captured cb, so the widget
        // and the callback are first held in locals.
        const auto keep = shared_from_this();
        const Completion done = cb;
        listeners_.clear();
        outEffect();
        if (done) {
            done();
        }
    }));
}

} // namespace vesk::chainbattle
