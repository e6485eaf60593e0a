// One steady frame of the shell on the home placeholder: the root frame with its header, footer,
// a running marquee and the network overlay, over a scripted channel. The frame's handlers and
// the draw against drawing the same display tree alone (target: at most 1.1), and how many of
// 300 steady frames allocate (target: none). Runs offscreen (SDL_VIDEODRIVER=offscreen).

#include "ui/AllocationCounter.hpp"
#include "ui/RatioReporter.hpp"
#include "support/FakeAssets.hpp"
#include "vesk/HubStack.hpp"
#include "vesk/common/display/CommonUiFixture.hpp"

#include "vesk/OuterFrame.hpp"
#include "vesk/ShellParts.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/Component.hpp"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace vesk;

constexpr double kFrame = 1.0 / 60;

std::shared_ptr<data::CmdGetMarqueeListResp> marqueeTexts()
{
    auto reply = std::make_shared<data::CmdGetMarqueeListResp>();
    reply->marqueeListMap.emplace();
    for (int position = 1; position <= 42; ++position) {
        reply->marqueeListMap->push_back(
            {std::to_string(position), {"本日のメンテナンスは終了しました。", "New event!"}});
    }
    return reply;
}

// The shell booted into home over the hub's scripted channel.
struct Shell {
    Shell()
    {
        hub.connect();
        common::testing::registerHeaderFonts(&renderer);
        assets->addAllProject(
            {{common::Projects::COMMON_UI().id, common::testing::buildCommonUiProject(renderer)}});
        OuterFrame::Parts parts = makeShellParts({&juggler, &renderer, stage, [] {}});
        parts.bootScreen = [this](const OuterFrame::Assets&, bool) {
            boot = std::make_shared<engine::Component>();
            return boot;
        };
        frame = std::make_shared<OuterFrame>(std::move(parts));
        stage->addChild(frame);
        frame->start(assets);
        Vesk::completeTutorial("0thStoryTutorial");
        Vesk::completeTutorial("1stStoryTutorial");
        Vesk::isInitialDataLoaded = true;
        frame->initMarqueeListMap(marqueeTexts());
        boot->dispatchEventWith("end");
        for (int i = 0; i < 120; ++i) {
            step();
        }
    }
    ~Shell() { stage->dispose(); }

    void step()
    {
        stage->advanceTime(kFrame);
        juggler.advanceTime(kFrame);
    }
    // To the end of the drawing, so that a frame's cost is not left to the next one's GL calls.
    void draw()
    {
        renderer.renderStage(*stage, 640, 1136);
        glFinish();
    }

    vesk::testing::HubStack hub;
    engine::SdlWindow window{{.width = 640, .height = 1136, .headless = true}};
    engine::Renderer renderer;
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    std::shared_ptr<OuterFrame> frame;
    std::shared_ptr<engine::Component> boot;
};

Shell& shell()
{
    static Shell instance;
    return instance;
}

void shellFrame(benchmark::State& state)
{
    Shell& s = shell();
    for (auto _ : state) {
        s.step();
        s.draw();
    }
}

void treeDrawnAlone(benchmark::State& state)
{
    Shell& s = shell();
    for (auto _ : state) {
        s.draw();
    }
}

BENCHMARK(shellFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(treeDrawnAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = vesk::bench::runWithRatio(argc, argv, "shellFrame", "treeDrawnAlone", 1.1);
    if (vesk::bench::countsAllocations) {
        // 300 steady frames (5 s), handlers and draw.
        Shell& s = shell();
        const auto [frames, total] = vesk::bench::allocatingFrames(300, [&s] {
            s.step();
            s.draw();
        });
        std::printf("frames that allocate, of 300 steady frames: %d, %ld allocations (target: none)\n",
                    frames, total);
    } else {
        std::printf("allocations are not counted in a sanitizer build\n");
    }
    return result;
}
