#pragma once
// The scaffold of the battle's frame benchmarks: a headless 640 x 1136 window with its renderer,
// the test "chain_battle" bundle, a stage and the frame scheduler, advanced by frames of 1/30 s.

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include "support/ChainBattleBundle.hpp"

#include <memory>
#include <optional>

namespace vesk::bench {

struct BattleBenchStage {
    static constexpr double FRAME = 1.0 / 30;

    BattleBenchStage() { files.emplace(*renderer); }
    ~BattleBenchStage()
    {
        stage->removeChildren(true);
        files.reset();
        renderer.reset();
    }
    BattleBenchStage(const BattleBenchStage&) = delete;
    BattleBenchStage& operator=(const BattleBenchStage&) = delete;

    [[nodiscard]] const std::shared_ptr<engine::TimelineBundle>& bundle() const { return files->bundle(); }
    // The scheduler, then the stage's frame listeners.
    void advance()
    {
        juggler.advanceTime(FRAME);
        stage->advanceTime(FRAME);
    }
    void draw() { renderer->renderStage(*stage, 640, 1136); }
    // Drawn frames before measuring: the first draws compile the software GPU's shaders and size
    // the renderer's buffers.
    template <typename Frame>
    void warmUp(int count, Frame&& frame)
    {
        for (int i = 0; i < count; ++i) {
            frame();
            draw();
        }
    }

    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::Renderer>();
    std::optional<vesk::testing::ChainBattleBundle> files;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::Juggler juggler;
};

} // namespace vesk::bench
