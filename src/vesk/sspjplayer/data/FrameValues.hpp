#pragma once
// What a part player applies at one frame of one animation, read from the frame tables and keys
// once and kept: the part's own transform, alpha, priority, hide flag, cell and colour blend.

#include "engine/display/Matrix.hpp"

#include <cstdint>

namespace vesk::sspjplayer {

class CellRef;
class ColorBlend;

struct FrameValues {
    // Turn by -ROTZ, scale along the parent's axes, move; at scale 1.
    engine::Matrix transform;
    double alpha = 1;
    // Keys of the part animation (null without one); they live as long as the animation.
    const CellRef* cell = nullptr;
    const ColorBlend* colorBlend = nullptr;
    std::int32_t priority = 0;
    bool hidden = true;
    // Set on the kept values of a frame once they are worked out.
    bool baked = false;
};

} // namespace vesk::sspjplayer
