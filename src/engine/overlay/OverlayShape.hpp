#pragma once
// Vector shapes of the overlay layer: rectangles and rounded rectangles, each filled with a solid
// colour or a linear gradient.

#include "engine/overlay/OverlayObject.hpp"

#include <cstdint>
#include <vector>

namespace vesk::engine {

struct OverlayFill {
    struct Stop {
        std::uint32_t rgb = 0;
        float alpha = 1;
        // 0 to 255 along the gradient.
        int ratio = 0;
    };
    // One stop is a solid fill.
    std::vector<Stop> stops;
    // The gradient runs along x of its box, turned by this many radians.
    float rotation = 0;

    [[nodiscard]] static OverlayFill solid(std::uint32_t rgb, float alpha = 1);
    [[nodiscard]] static OverlayFill linear(std::vector<Stop> stops, float rotation);
    [[nodiscard]] bool isGradient() const { return stops.size() > 1; }
};

class OverlayShape : public OverlayObject {
public:
    struct Rect {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        // The corner ellipse; 0 for square corners.
        float ellipseWidth = 0;
        float ellipseHeight = 0;
        OverlayFill fill;
    };

    void drawRect(float x, float y, float width, float height, OverlayFill fill);
    void drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight,
                       OverlayFill fill);
    void clear()
    {
        rects_.clear();
        ++revision_;
    }
    [[nodiscard]] const std::vector<Rect>& rects() const { return rects_; }
    // Counts the changes, so that a painted copy knows when it is stale.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }

private:
    std::vector<Rect> rects_;
    std::uint64_t revision_ = 0;
};

} // namespace vesk::engine
