#pragma once
// Paints overlay shapes on the CPU: their rectangles and rounded rectangles, anti-aliased, with
// solid or linear-gradient fills, into straight-alpha BGRA pixels one per unit.

#include "engine/display/Rectangle.hpp"

#include <cstdint>
#include <vector>

namespace vesk::engine {

class OverlayShape;

struct OverlayCanvas {
    // Where the pixels lie in the shape's own units; empty for a shape with nothing to paint.
    Rectangle bounds;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

class OverlayRaster {
public:
    // Samples per pixel along each axis.
    static constexpr int SAMPLES = 4;
    // Larger shapes are refused (an empty canvas) rather than painted.
    static constexpr int MAX_SIDE = 4096;

    [[nodiscard]] static OverlayCanvas paint(const OverlayShape& shape);
};

} // namespace vesk::engine
