/*
 * Builds the number clip whose linkage matches the colour id, fills its four places with the
 * capped points and plays it. The linkage table is in id order, so id 1 takes "RedNumber" and id 6
 * "GreenNumber".
 */
#include "vesk/chainbattle/ComboPoint.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/util/DigitPlaces.hpp"

#include "engine/timeline/MovieClip.hpp"

#include <array>

namespace vesk::chainbattle {

std::shared_ptr<ComboPoint> ComboPoint::create(Bundle bundle, const ColorSphereType& colour,
                                               std::int32_t points)
{
    auto widget = std::make_shared<ComboPoint>(std::move(bundle));
    widget->start(colour, points);
    return widget;
}

void ComboPoint::start(const ColorSphereType& colour, std::int32_t points)
{
    static const std::array<const char*, 6> LINKAGES{"RedNumber",  "BlueNumber",   "YellowNumber",
                                                     "PinkNumber", "PurpleNumber", "GreenNumber"};
    engine::MovieClip& clip = buildClip(LINKAGES[static_cast<std::size_t>(colour.id() - 1)]);
    DigitPlaces places(clip, 4);
    const int shown = places.showLeading(DigitPlaces::capped(points, CAP));
    // Each place not shown moves the clip 10 units left: two digits shown give -20, four give 0.
    clip.setX(-10.0F * static_cast<float>(4 - shown));
    playOneShot("total");
}

} // namespace vesk::chainbattle
