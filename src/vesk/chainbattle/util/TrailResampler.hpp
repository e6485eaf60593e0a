#pragma once
// The chain trail's path: anchors one brush length apart laid backwards from the newest touch
// point along the recorded points, for the brush copies drawn between them.

#include "engine/display/Point.hpp"

#include <span>
#include <vector>

namespace vesk::chainbattle {

class TrailResampler {
public:
    TrailResampler() = delete;

    // The brush length of a brush image's width: whole units, at least 1.
    [[nodiscard]] static int brushLength(float width);
    // Writes the anchors into `anchors`, newest first. From the current anchor the walk takes,
    // among the older points within 1.1 brush lengths, the one whose distance is nearest the
    // brush length (the older of equals) and puts the next anchor one length towards it; a far
    // point with no candidate before it gets anchors one length apart on the way. The oldest
    // point is never scanned, and the walk ends on the second oldest. Fewer than two points give
    // only the newest, or nothing.
    static void resample(std::span<const engine::Point> points, int brushLength,
                         std::vector<engine::Point>& anchors);
};

} // namespace vesk::chainbattle
