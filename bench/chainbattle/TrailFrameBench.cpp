// One frame of the puzzle while a chain is drawn: 30 sphere views looping their clips on the
// sphere layer, the chain trail recorded again from a curved drag and redrawn as 100 brush
// segments, and one lookup of the sphere under the finger. The update (recording, lookup, clips
// and the trail's rebuild) and the draw submission are timed apart on this thread's CPU clock;
// the figure is their sum against 5% of a 16.7 ms frame (0.83 ms). Allocations per frame are
// counted after a warm-up of drawn frames; the baseline is an empty stage's frame.

#include "vesk/chainbattle/NormalSphere.hpp"
#include "vesk/chainbattle/SpecialSphere.hpp"
#include "vesk/chainbattle/SphereLookup.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"
#include "vesk/chainbattle/util/TrailResampler.hpp"

#include "engine/display/MeshBatch.hpp"
#include "engine/display/Touch.hpp"
#include "engine/physics/PhysicsSpace.hpp"

#include "BattleBenchStage.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace vesk;
using namespace vesk::chainbattle;
using engine::Point;

constexpr float BOARD_Y = 100;

// A wave across the board, a point every few units, cut where its trail has 100 segments.
std::vector<Point> dragOfHundredSegments(int brush)
{
    std::vector<Point> wave;
    for (int i = 0; i < 400; ++i) {
        const float x = 20 + 1.5f * static_cast<float>(i);
        wave.push_back({x, 454 + 150 * std::sin(x / 60)});
    }
    std::vector<Point> anchors;
    for (std::size_t n = 2; n <= wave.size(); ++n) {
        TrailResampler::resample(std::span(wave.data(), n), brush, anchors);
        if (anchors.size() == 101) {
            wave.resize(n);
            return wave;
        }
    }
    std::fprintf(stderr, "no cut of the wave gives 100 segments\n");
    std::exit(1);
}

struct Board : vesk::bench::BattleBenchStage {
    engine::PhysicsSpace space;
    std::shared_ptr<engine::DisplayObjectContainer> spheres;
    std::shared_ptr<TouchCanvas> canvas;
    std::vector<Point> drag;
    engine::Touch finger{1};
    std::size_t found = 0;

    explicit Board(bool full)
    {
        if (full) {
            build();
        }
        warmUp(240, [this] { frame(); });
        if (canvas && dynamic_cast<engine::MeshBatch&>(*canvas->childAt(0)).numQuads() != 100) {
            std::fprintf(stderr, "the trail does not have 100 segments\n");
            std::exit(1);
        }
    }

    void build()
    {
        const auto& bundle = this->bundle();
        canvas = TouchCanvas::create(bundle);
        canvas->setY(BOARD_Y);
        stage->addChild(canvas);
        spheres = std::make_shared<engine::DisplayObjectContainer>();
        spheres->setY(BOARD_Y);
        stage->addChild(spheres);
        for (int i = 0; i < 30; ++i) {
            std::shared_ptr<SphereBase> sphere;
            if (i == 29) {
                sphere = std::make_shared<SpecialSphere>(bundle, SpecialSphereType::Heal, space);
            } else {
                sphere = std::make_shared<NormalSphere>(bundle, *ColorSphereType::fromId(i % 6 + 1), space);
            }
            space.setPosition(sphere->physicalBody(), {60 + 104.0f * static_cast<float>(i % 6),
                                                       80 + 170.0f * static_cast<float>(i / 6)});
            space.add(sphere->physicalBody());
            sphere->update();
            spheres->addChild(sphere);
            sphere->inEffect();
        }
        drag = dragOfHundredSegments(canvas->brushLength());
    }

    void frame()
    {
        if (canvas) {
            canvas->clear();
            for (std::size_t i = 0; i < drag.size(); ++i) {
                finger.setPhase(i == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved);
                finger.moveTo({drag[i].x, drag[i].y + BOARD_Y});
                canvas->setTouch(finger);
            }
            found += SphereLookup::topmostNormal(*spheres, drag.back()) ? 1 : 0;
        }
        advance();
    }
};

void run(benchmark::State& state, bool full)
{
    Board board(full);
    vesk::bench::timeFrames(
        state, [&] { board.frame(); }, [&] { board.draw(); });
    benchmark::DoNotOptimize(board.found);
}

[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_TrailAndLookupFrame", run);

} // namespace

BENCHMARK_MAIN();
