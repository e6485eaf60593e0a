/*
 * Sets the digits of a four-place clip before starting its one-shot sequence, so the widget is
 * handed out already playing; 12000 points show as 9999.
 */
#include "vesk/chainbattle/HealNumber.hpp"

#include "vesk/chainbattle/util/DigitPlaces.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

std::shared_ptr<HealNumber> HealNumber::create(Bundle bundle, std::int32_t points)
{
    auto widget = std::make_shared<HealNumber>(std::move(bundle));
    DigitPlaces(widget->buildClip("HealNumber"), 4).showFromTop(DigitPlaces::capped(points, CAP));
    widget->playOneShot("total");
    return widget;
}

} // namespace vesk::chainbattle
