#pragma once
// The Bezier handles of a Bezier key, for the segment from that key to the next: the first
// handle as offsets from the segment's start, the second as offsets from its end. The key times
// are the segment's frame range, set by whoever evaluates the segment.

#include <pugixml.hpp>

namespace vesk::sspjplayer {

struct Curve {
    double startTime = 0;
    double startValue = 0;
    double endTime = 0;
    double endValue = 0;
    double startKeyTime = 0;
    double endKeyTime = 0;

    // From a "curve" element: four numbers, startTime startValue endTime endValue.
    // Throws Error "invalid curve parameter" with fewer fields.
    [[nodiscard]] static Curve parse(const pugi::xml_node& curve);
};

} // namespace vesk::sspjplayer
