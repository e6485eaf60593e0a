#pragma once
// What drawing a frame reads and keeps of one part player, apart from the player itself. The
// animation player keeps those of its parts side by side in part order, so a drawn frame walks
// them one after another and touches a part player only to set its display values.

#include "vesk/sspjplayer/data/FrameValues.hpp"

#include <cstdint>

namespace vesk::sspjplayer {

class PartAnimePlayerBase;

struct PartDrawState {
    PartAnimePlayerBase* player = nullptr;
    // Frame 0 of the part's column of kept values, the slots from one frame to the next, and the
    // frames (0 without a column).
    const FrameMotion* motionColumn = nullptr;
    std::uint32_t motionStride = 0;
    std::uint32_t motionFrames = 0;
    // The run of frames whose stepped values are in `steps`.
    std::uint32_t stepsRun = FrameMotion::NOT_KEPT;
    std::int32_t priority = 0;
    FrameSteps steps;
    const CellRef* currentCellRef = nullptr;
    bool disposed = false;
    // The part shows and has frame tables.
    bool drawable = false;
    // The part player is a plain PartAnimePlayer: its draw and transform are not overridden.
    bool plainPart = false;
    // Neither a parent player nor a configuration record: shown unless hidden, with its own alpha.
    bool ownVisibility = false;
    bool normalPart = false;
    bool inheritHide = false;
    bool inheritAlpha = false;
    // UV or VERT tracks in the animation.
    bool uvTracks = false;
    bool vertexTrack = false;
    bool hideFlag = false;
    bool configHideFlag = false;
};

} // namespace vesk::sspjplayer
