// One steady frame of the shell on the home placeholder: the root frame with its header, footer,
// a running marquee and the network overlay, over a scripted channel. The frame's handlers and
// the draw against drawing the same display tree alone (target: at most 1.1), timed in turns
// (the median of the rounds' ratios), and how many of 1800 steady frames (30 s, the marquee
// passing from text to text among them) allocate once a first pass over the marquee's texts has
// let every buffer reach its size (target: none). Runs offscreen (SDL_VIDEODRIVER=offscreen).

#include "ui/AllocationCounter.hpp"
#include "ui/InterleavedRatio.hpp"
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

vesk::bench::RatioSpread& measured()
{
    static vesk::bench::RatioSpread spread;
    return spread;
}

void shellFrameAgainstTreeDrawnAlone(benchmark::State& state)
{
    Shell& s = shell();
    for (auto _ : state) {
        measured() = vesk::bench::interleavedRatio(
            41, 20,
            [&s] {
                s.step();
                s.draw();
                return true;
            },
            [&s] {
                s.draw();
                return true;
            });
    }
    state.counters["shell_frame_us"] = measured().measuredMs * 1000;
    state.counters["tree_drawn_alone_us"] = measured().baselineMs * 1000;
    state.counters["ratio"] = measured().median;
}

BENCHMARK(shellFrameAgainstTreeDrawnAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    vesk::bench::printRatio("shellFrame", "treeDrawnAlone", measured(), 1.1);
    if (vesk::bench::countsAllocations) {
        Shell& s = shell();
        const auto frame = [&s] {
            s.step();
            s.draw();
        };
        static_cast<void>(vesk::bench::allocatingFrames(1800, frame));
        const auto [frames, total] = vesk::bench::allocatingFrames(1800, frame);
        std::printf("frames that allocate, of 1800 steady frames: %d, %ld allocations (target: none)\n",
                    frames, total);
    } else {
        std::printf("allocations are not counted in a sanitizer build\n");
    }
    return 0;
}
