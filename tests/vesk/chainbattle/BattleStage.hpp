#pragma once
// A headless stage for the battle's widgets: the sample "chain_battle" bundle on a test GL
// context, the frame scheduler with a widget owner's schedule group, and a hand-driven clock.

#include "engine/display/Juggler.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/Stage.hpp"

#include "engine/display/GlTestContext.hpp"
#include "support/ChainBattleBundle.hpp"
#include "support/DisplayTreeDump.hpp"

#include <gtest/gtest.h>

namespace vesk::chainbattle::testing {

class BattleStage : public ::testing::Test {
protected:
    // Moves the clock on by whole frames of 1/30 s: the scheduler, then the stage's clips.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            juggler.advanceTime(1.0 / 30);
            stage->advanceTime(1.0 / 30);
        }
    }
    [[nodiscard]] const std::shared_ptr<engine::TimelineBundle>& bundle() const { return files.bundle(); }

    engine::testing::GlTestContext gl;
    vesk::testing::ChainBattleBundle files{*gl.renderer};
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::Juggler juggler;
    engine::ScheduleGroup schedule{juggler};
};

} // namespace vesk::chainbattle::testing
