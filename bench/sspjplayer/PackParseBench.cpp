// Reading a pack into the model from its decompressed bytes, against pugixml's parse of the same
// bytes alone. Prints the ratio (target at most 2).

#include "RatioReporter.hpp"
#include "SspjSamples.hpp"

#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/xml/SspjLoader.hpp"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

const std::string& packBytes()
{
    // Built on first use and kept for the whole run. Both benchmarks take the reference before
    // their loops, so generating the text is not timed.
    static const std::string xml = vesk::bench::samplePack(300, 60, 10, 30, 600);
    return xml;
}

void pugixmlAlone(benchmark::State& state)
{
    const std::string& xml = packBytes();
    for (auto _ : state) {
        // A new document for each pass puts the allocation and release of the tree inside the
        // timing.
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_trim_pcdata));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void packIntoModel(benchmark::State& state)
{
    const std::string& xml = packBytes();
    for (auto _ : state) {
        const auto doc = vesk::sspjplayer::SspjLoader::loadXML(xml);
        // The loop times the parse and the walk that builds the model, so a ratio of 2 means the
        // whole costs twice the bare parse.
        const auto pack = vesk::sspjplayer::AnimePack::loadXml(doc->document_element());
        benchmark::DoNotOptimize(pack.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

BENCHMARK(pugixmlAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(packIntoModel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names are those BENCHMARK derives from the functions, so a rename must be repeated here.
    return vesk::bench::runWithRatio(argc, argv, "packIntoModel", "pugixmlAlone", 2.0);
}
