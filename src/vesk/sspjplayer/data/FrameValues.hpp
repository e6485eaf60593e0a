#pragma once
// What a part player applies at one frame of one animation, read from the frame tables and keys
// once and kept: the moving values (own transform and alpha) of every frame, and the stepped
// values (priority, hide flag, cell, colour blend) of every run of frames between their keys.

#include "engine/display/Matrix.hpp"

#include <cstdint>

namespace vesk::sspjplayer {

class CellRef;
class ColorBlend;

// The values of the stepped tracks, which change only at their keys.
struct FrameSteps {
    // Keys of the part animation (null without one); they live as long as the animation.
    const CellRef* cell = nullptr;
    const ColorBlend* colorBlend = nullptr;
    std::int32_t priority = 0;
    bool hidden = true;

    friend bool operator==(const FrameSteps&, const FrameSteps&) = default;
};

// The kept record of one part at one frame, 32 bytes: the parts of a drawn frame read theirs one
// after another.
struct FrameMotion {
    // `step` of a record not worked out yet, and of one worked out for a frame outside the
    // animation (its steps are those of that frame alone).
    static constexpr std::uint32_t NOT_KEPT = UINT32_MAX;
    static constexpr std::uint32_t OUTSIDE = UINT32_MAX - 1;

    // Turn by -ROTZ, scale along the parent's axes, move; at scale 1.
    engine::Matrix transform;
    float alpha = 1;
    // The run of frames whose stepped values hold at this frame.
    std::uint32_t step = NOT_KEPT;
};

// Both together, as one frame's values.
struct FrameValues {
    engine::Matrix transform;
    float alpha = 1;
    const CellRef* cell = nullptr;
    const ColorBlend* colorBlend = nullptr;
    std::int32_t priority = 0;
    bool hidden = true;
};

} // namespace vesk::sspjplayer
