// The side-view battle's enemies 33 to 37 loaded as the battle screen loads them, on the sample
// content: the enemy project once and a copy of it with a texture of its own for each. Our own
// code's CPU time (the loader threads included, not the software GPU's raster) from the load's
// start to its callback, against the same pack and the five RQZ textures read with the bare
// readers (target 1.2). The counter files counts the files the load opened.

#include "vesk/chainbattle/EnemyLoaderManager.hpp"

#include "ui/ScreenLoad.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

class EnemyLoading : public bench::ScreenLoadCase {
public:
    explicit EnemyLoading(bench::LoadStage& rig) : ScreenLoadCase(rig) {}

    void begin() override
    {
        done_ = false;
        enemies_ = std::make_unique<chainbattle::EnemyLoaderManager>(loader_->context());
        for (std::int32_t id = 33; id <= 37; ++id) {
            enemies_->addEnemyId(id);
        }
        enemies_->load([this] { done_ = true; });
    }
    [[nodiscard]] bool ready() override { return done_; }
    void end() override
    {
        enemies_->dispose();
        enemies_.reset();
    }

private:
    // The battle screen's project loader, whose context the enemy loads run on.
    std::unique_ptr<sspjplayer::SspjLoaderManager> loader_ = makeLoader_();
    std::unique_ptr<chainbattle::EnemyLoaderManager> enemies_;
    bool done_ = false;
};

[[maybe_unused]] const bool registered =
    vesk::bench::registerLoadCase<EnemyLoading>("BM_EnemyLoad33To37", 1.2);

} // namespace

BENCHMARK_MAIN();
