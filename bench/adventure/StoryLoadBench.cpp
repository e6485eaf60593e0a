// The story player's load of the fixture stage story, on a warm file cache: this thread's CPU time
// from the screen's initialisation to its first paragraph's frame drawn, the clock stepped a whole
// second at a time so that the waits on the HUD's and the dialog's animations cost nothing. The
// baseline reads the same files with the bare readers: pugixml for the scenario, the project loader
// alone for its five casts and its effect, and the JPEG decoder for its background. The figure is
// the ratio of the two (target 1.25).

#include "vesk/adventure/AdventureTestSupport.hpp"

#include "native/nativeutil/JpegDecoder.hpp"

#include "engine/display/Renderer.hpp"

#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vesk;

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Load : public adventure::testsupport::AdventureTest {
public:
    Load() { SetUp(); }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
    ~Load() override { TearDown(); }
    void TestBody() override {}

    // One load of the screen to its first paragraph's frame.
    double screenSeconds()
    {
        const double start = bench::threadSeconds();
        openFixture("stage_story");
        for (int step = 0; step < 100 && !playing(); ++step) {
            rig.finish();
            juggler.advanceTime(1.0);
        }
        if (!playing()) {
            throw std::runtime_error("the story does not play");
        }
        rig.gl.renderer->renderStage(*stage, 640, 1136);
        const double seconds = bench::threadSeconds() - start;
        closeScreen();
        return seconds;
    }

    // The same files through the bare readers.
    double bareSeconds()
    {
        const double start = bench::threadSeconds();
        auto xml = readBytes(std::filesystem::path(VESK_FIXTURES) / "adventure/player/stage_story.xml");
        pugi::xml_document document;
        if (!document.load_buffer_inplace(xml.data(), xml.size())) {
            throw std::runtime_error("the story does not parse");
        }
        native::BgraImage background;
        (void)native::JpegDecoder::decode(readBytes(res() / "adv/background/bg_hill.jpg"), background);
        auto loader = makeLoader()();
        for (int cast = 0; cast < 5; ++cast) {
            loader->addUrl((res() / "adv/cast/cast_ch01.ssae").string(), "c" + std::to_string(cast));
        }
        loader->addUrl((res() / "adv/effect/eff_sparkle.ssae").string(), "sparkle");
        bool done = false;
        loader->start([&](sspjplayer::SspjLoaderManager&) { done = true; },
                      [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                          throw std::runtime_error(failures.front());
                      });
        for (int step = 0; step < 100 && !done; ++step) {
            juggler.advanceTime(1.0);
        }
        const double seconds = bench::threadSeconds() - start;
        sspjplayer::SspjLoaderManager::disposeResult(loader->result());
        return seconds;
    }
};

void BM_StoryLoad(benchmark::State& state)
{
    Load load;
    (void)load.screenSeconds();
    double screen = 0;
    double bare = 0;
    for (auto _ : state) {
        const double seconds = load.screenSeconds();
        bare += load.bareSeconds();
        screen += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["screen_ms"] = screen / static_cast<double>(state.iterations()) * 1e3;
    state.counters["bare_ms"] = bare / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = screen / bare;
}
BENCHMARK(BM_StoryLoad)->UseManualTime()->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
