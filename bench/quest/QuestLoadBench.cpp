// The quest screen opened as a footer tap opens it, on the sample content: our own code's CPU time
// (the loader threads included, not the software GPU's raster) from making the screen to the first
// full frame of its opened top menu, with the party cached, against the bare readers of the same
// files (target 1.5).

#include "QuestLoadCases.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

[[maybe_unused]] const bool registered =
    vesk::bench::registerLoadCase<vesk::bench::QuestOpening>("BM_QuestTopMenuLoad", 1.5);

} // namespace

BENCHMARK_MAIN();
