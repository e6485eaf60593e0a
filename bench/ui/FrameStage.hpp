#pragma once
// The scaffold of the frame benchmarks: a headless 640 x 1136 window with its renderer, a stage and
// the frame scheduler, advanced by frames of 1/30 s and drawn at the design size.

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include <memory>

namespace vesk::bench {

struct FrameStage {
    static constexpr double FRAME = 1.0 / 30;

    FrameStage() = default;
    ~FrameStage()
    {
        stage->removeChildren(true);
        renderer.reset();
    }
    FrameStage(const FrameStage&) = delete;
    FrameStage& operator=(const FrameStage&) = delete;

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
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::Juggler juggler;
};

} // namespace vesk::bench
