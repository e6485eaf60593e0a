// Reading a synthetic 2 MB scenario from its "z" file into the model (anime lists included),
// against reading the file, bare LZ4 and pugixml's parse of the same bytes (target at most 2);
// and the text cleaning of 1 MB of mixed lines and of 100,000 white-space characters, against
// one copy of the text (target at most 3 each).

#include "RatioReporter.hpp"

#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/adventure/scenario/ScenarioText.hpp"

#include "native/nativeutil/ZContainer.hpp"

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using vesk::adventure::scenario::Scenario;
using vesk::adventure::scenario::ScenarioText;

// Each paragraph takes cast `p % 8` and anime `p % 24`; as 24 is a multiple of 8, a cast only ever
// meets three animes (c1 plays a1, a9 and a17), which gives 24 distinct pairs however many
// paragraphs there are.
std::string syntheticScenario(int paragraphs)
{
    std::string xml = "<scenario title='bench' version='1'><defs>";
    for (int c = 0; c < 8; ++c) {
        xml += "<cast id='c" + std::to_string(c) + "' src='cast/c" + std::to_string(c) + ".ssae'/>";
    }
    xml += "<effect id='fx'><sound id='s' src='s.mp3'/><animation id='fxa' src='fx.ssae'/></effect>";
    xml += "<sound id='v' src='v.mp3'/></defs><scenes>";
    for (int p = 0; p < paragraphs; ++p) {
        // A new scene opens every 50 paragraphs, and all but the first close the one before with a
        // jump to themselves: at p = 50 the scene s0 ends in a jump to s50. 10,000 paragraphs give
        // 200 scenes, s0 to s9950, and the last is closed by the return without a jump.
        if (p % 50 == 0) {
            xml += (p ? "<jump href='s" + std::to_string(p) + "'/></scene>" : "") +
                   std::string("<scene id='s") + std::to_string(p) + "'>";
        }
        const std::string cast = "c" + std::to_string(p % 8);
        // The padded labels, the line breaks and the ideographic space give the reader white space
        // to deal with in every paragraph.
        xml += "<p bgm='_clear' background='_clear'><enter ref='" + cast + "' anime='a" +
               std::to_string(p % 24) +
               "' label='  l1  l2 ' x='120' y='-40' loop='yes'/><play ref='fx' anime='burst' x='0' y='0'/>"
               "<voice ref='v'/><text speaker='話者'>\n    　一行目の台詞です、{0}。\n    "
               "second line of the paragraph text  \n  </text></p>";
    }
    return xml + "</scene></scenes></scenario>";
}

// The scenario in both forms: the plain text in memory and its "z" file on disk. `plain` has its
// initial value before the constructor's body runs, which compresses it. The process id in the
// name keeps two runs at once from writing to the same file.
struct Fixture {
    std::string plain = syntheticScenario(10000);
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("vesk-scenario-bench-" + std::to_string(::getpid()) + ".xmlz");
    Fixture()
    {
        const auto z = vesk::native::ZContainer::write(
            std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a benchmark opens the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(z.data()), static_cast<std::streamsize>(z.size()));
    }
    ~Fixture() { std::filesystem::remove(file); }
};

// Built on the first call and shared by both load benchmarks; its destructor removes the file at
// normal program exit.
const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

// The baseline does the same three steps with nothing built on top: file to bytes, bytes to text,
// text to a pugixml tree.
void readLz4AndParse(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::ifstream in(f.file, std::ios::binary);
        const std::vector<char> z{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<char> plain(f.plain.size());
        // The container's first four bytes are skipped and the rest is handed over as one LZ4
        // block. The output size comes from the fixture's text, so it is not read from the file.
        benchmark::DoNotOptimize(LZ4_decompress_safe(
            z.data() + 4, plain.data(), static_cast<int>(z.size() - 4), static_cast<int>(plain.size())));
        pugi::xml_document doc;
        // Parsing in place writes into `plain` and leaves the tree pointing at it, so each pass
        // needs a newly decompressed buffer, and `doc` is declared after `plain` to be destroyed
        // first.
        benchmark::DoNotOptimize(doc.load_buffer_inplace(plain.data(), plain.size(),
                                                         pugi::parse_default | pugi::parse_trim_pcdata));
    }
    // Both load benchmarks count the decompressed size, so their throughput figures can be
    // compared.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().plain.size()));
}

void loadCompressedFromFile(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // The scenario is released at the end of each pass, so freeing the model is timed too, as
        // the baseline's buffers and tree are.
        const auto scenario = Scenario::loadCompressedFromFile(f.file);
        benchmark::DoNotOptimize(scenario.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().plain.size()));
}

// The fixed seed gives the same text on every run. Whole pieces are appended until the size is
// reached, so the text can run over by at most 19 bytes, one less than the longest piece.
std::string mixedText(std::size_t size)
{
    std::mt19937 random(11);
    const std::string pieces[] = {"  ",  "\n",   "\n\n", " \t", "　台詞", "words and more words",
                                  "{0}", "\n   "};
    std::string text;
    while (text.size() < size) {
        text += pieces[random() % std::size(pieces)];
    }
    return text;
}

// Long runs of spaces broken by few line breaks: the first stands at index 0 and the next ones 1
// to 5000 characters further on, which makes about 40 in 100,000 characters.
std::string whiteSpaceText(std::size_t size)
{
    std::mt19937 random(13);
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; i += 1 + random() % 5000) {
        text[i] = '\n';
    }
    return text;
}

// One shared text, so that the copy and the cleaning work on the same bytes.
const std::string& mixed()
{
    static const std::string text = mixedText(1 << 20);
    return text;
}

const std::string& spaces()
{
    static const std::string text = whiteSpaceText(100000);
    return text;
}

void copyMixed(benchmark::State& state)
{
    for (auto _ : state) {
        std::string copy(mixed());
        benchmark::DoNotOptimize(copy.data());
    }
}

void cleanMixed(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScenarioText::clean(mixed()));
    }
}

void copySpaces(benchmark::State& state)
{
    for (auto _ : state) {
        std::string copy(spaces());
        benchmark::DoNotOptimize(copy.data());
    }
}

void cleanSpaces(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ScenarioText::clean(spaces()));
    }
}

// `main` looks the medians up by function name and the suffix "/repeats:5_median", so a renamed
// function or another repetition count must be changed there too. The two halves of a pair share
// one time unit.
BENCHMARK(readLz4AndParse)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(loadCompressedFromFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(copyMixed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(cleanMixed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(copySpaces)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(cleanSpaces)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// Written out instead of BENCHMARK_MAIN because the ratios need the reporter's times after the
// run. A missed target is only printed; the exit code stays 0.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    vesk::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("machine: %s\n", vesk::bench::machineName().c_str());
    const auto ratio = [&reporter](const char* measured, const char* baseline, double target) {
        const double base = reporter.time(std::string(baseline) + "/repeats:5_median");
        // Without a baseline time above zero nothing is printed, which also keeps the division
        // from a zero.
        if (base > 0) {
            std::printf("median ratio %s / %s = %.2f (target at most %.2f)\n", measured, baseline,
                        reporter.time(std::string(measured) + "/repeats:5_median") / base, target);
        }
    };
    ratio("loadCompressedFromFile", "readLz4AndParse", 2.0);
    ratio("cleanMixed", "copyMixed", 3.0);
    ratio("cleanSpaces", "copySpaces", 3.0);
    return 0;
}
