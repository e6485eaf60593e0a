// One steady reading frame of the story player over the fixture stage story: five casts (one
// silhouetted), three looping sparkles and two dressed avatars under the HUD while the text types
// (a long line, so typing lasts every timed frame). Each frame's update (scheduler, players, HUD,
// typewriter) and draw submission are timed apart on this thread's CPU clock with their
// allocations; the figure is their sum against 15% of a 16.7 ms frame (2.5 ms). The baseline is an
// empty stage's frame.

#include "vesk/adventure/AdventureTestSupport.hpp"

#include "engine/display/Renderer.hpp"

#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using namespace vesk;

constexpr double FRAME = 1.0 / 60;

// The stage story with a line long enough to type through 600 frames and more.
std::string longStory()
{
    std::ifstream in(std::string(VESK_FIXTURES) + "/adventure/player/stage_story.xml", std::ios::binary);
    std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto start = xml.find("<text speaker=\"{0}\">") + std::string("<text speaker=\"{0}\">").size();
    const auto end = xml.find("</text>", start);
    std::string line;
    for (int i = 0; i < 40; ++i) {
        line += "光の粒が舞い、誰かが小さく笑った。";
    }
    return xml.replace(start, end - start, line);
}

class Reading : public adventure::testsupport::AdventureTest {
public:
    explicit Reading(bool full) : full_(full)
    {
        if (!full_) {
            return;
        }
        SetUp();
        open(longStory(), "reading");
        if (!untilPlaying()) {
            throw std::runtime_error("the story does not play");
        }
        // Typing has begun: a few frames past its first characters.
        for (int i = 0; i < 30; ++i) {
            frame();
            draw();
        }
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading() override
    {
        if (full_) {
            if (hud().progressiveText()->isCompleted()) {
                std::fprintf(stderr, "the text was typed out before the last frame\n");
            }
            TearDown();
        }
    }

    void TestBody() override {}
    void frame()
    {
        juggler.advanceTime(FRAME);
        stage->advanceTime(FRAME);
    }
    void draw() { rig.gl.renderer->renderStage(*stage, 640, 1136); }

private:
    bool full_;
};

void run(benchmark::State& state, bool full)
{
    Reading reading(full);
    vesk::bench::timeFrames(
        state, [&] { reading.frame(); }, [&] { reading.draw(); });
}

[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_StoryReadingFrame", run);

} // namespace

BENCHMARK_MAIN();
