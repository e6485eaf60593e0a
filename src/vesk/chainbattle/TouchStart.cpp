/*
 * Constructs the widget before giving it its clip, then stops the clip, so the caller gets a
 * motionless prompt.
 */
#include "vesk/chainbattle/TouchStart.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

std::shared_ptr<TouchStart> TouchStart::create(Bundle bundle)
{
    auto widget = std::make_shared<TouchStart>(std::move(bundle));
    widget->buildClip("TouchStart").stop();
    return widget;
}

} // namespace vesk::chainbattle
