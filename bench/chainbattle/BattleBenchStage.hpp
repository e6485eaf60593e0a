#pragma once
// The scaffold of the battle's frame benchmarks: the frame stage with the test "chain_battle"
// bundle.

#include "ui/FrameStage.hpp"

#include "support/ChainBattleBundle.hpp"

#include <memory>
#include <optional>

namespace vesk::bench {

struct BattleBenchStage : FrameStage {
    BattleBenchStage() { files.emplace(*renderer); }
    ~BattleBenchStage()
    {
        stage->removeChildren(true);
        files.reset();
    }

    [[nodiscard]] const std::shared_ptr<engine::TimelineBundle>& bundle() const { return files->bundle(); }

    std::optional<vesk::testing::ChainBattleBundle> files;
};

} // namespace vesk::bench
