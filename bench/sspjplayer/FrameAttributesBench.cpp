// Building the per-frame tables of 200 parts over 600 frames, all ten continuous kinds animated,
// against one display frame (16.7 ms). Prints the ratio (target at most 1).

#include "RatioReporter.hpp"
#include "SspjSamples.hpp"

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/data/FrameAttributes.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk::sspjplayer;

std::shared_ptr<const Anime> sampleAnime()
{
    static const auto pack = [] {
        const auto doc = SspjLoader::loadXML(vesk::bench::samplePack(200, 200, 10, 30, 600));
        return AnimePack::loadXml(doc->document_element());
    }();
    return pack->getAnime();
}

void buildFrameTables(benchmark::State& state)
{
    const auto anime = sampleAnime();
    for (auto _ : state) {
        std::vector<FrameAttributes> parts;
        parts.reserve(anime->partAnimeMap().size());
        for (const auto& [name, partAnime] : anime->partAnimeMap()) {
            parts.emplace_back(*anime, partAnime);
        }
        benchmark::DoNotOptimize(parts.data());
    }
}

// The baseline: one display frame at 60 frames per second, as a fixed time.
void oneDisplayFrame(benchmark::State& state)
{
    for (auto _ : state) {
        state.SetIterationTime(1.0 / 60);
    }
}

BENCHMARK(buildFrameTables)->Unit(benchmark::kMillisecond);
BENCHMARK(oneDisplayFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vesk::bench::runWithRatio(argc, argv, "buildFrameTables", "oneDisplayFrame/manual_time", 1.0);
}
