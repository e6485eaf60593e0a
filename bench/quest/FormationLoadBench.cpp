// The formation view opened by the party button's tap on the quest screen's top menu, on the sample
// content with the avatar cache empty: our own code's CPU time (the loader threads included, not
// the software GPU's raster) from the tap to the first full frame with five walkers, against the
// bare readers of the same files (target 1.5).

#include "QuestLoadCases.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

[[maybe_unused]] const bool registered =
    vesk::bench::registerLoadCase<vesk::bench::FormationOpening>("BM_FormationLoad", 1.5);

} // namespace

BENCHMARK_MAIN();
