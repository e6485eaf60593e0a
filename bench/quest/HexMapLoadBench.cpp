// The quest board "hexMap" shown as the departure shows it, on the sample content's one-page board
// with the leader's avatar not yet cached: our own code's CPU time (the loader threads included,
// not the software GPU's raster) from making the screen to the first full frame with the walker on
// the start hex waiting for a tap, against the bare readers of the same files (target 1.5).

#include "QuestLoadCases.hpp"

#include "vesk/common/avatar/Walker.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"

#include "engine/ui/ScreenNavigator.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

class BoardShowing : public bench::ScreenLoadCase {
public:
    explicit BoardShowing(bench::LoadStage& rig) : ScreenLoadCase(rig) {}

    void prepare() override
    {
        common::ClothedAvatarCache::instance().clearAll();
        Vesk::leaderCharId = 1;
    }
    void begin() override
    {
        quest::HexMap::Services services;
        services.makeLoader = makeLoader_;
        services.channel = channel_;
        services.juggler = &rig_.juggler;
        services.renderer = rig_.renderer.get();
        services.characterDetail = [](std::uint32_t,
                                      std::function<void(std::shared_ptr<model::FormationChar>)> done) {
            done(bench::partyOfFive().front());
        };
        screen_ = std::make_shared<quest::HexMap>(std::move(services));
        rig_.show(screen_,
                  std::make_shared<screenparam::HexMapScreenParam>(
                      screenparam::HexMapScreenParam::PHASE_INIT, "bench-run", 1, "q_001_01", "bg_area_01",
                      -1, -1, -1, std::make_shared<data::CmddChainBattleData>(), nullptr, nullptr, nullptr));
        // The navigator's transition ends at once: the avatar shows once it is made.
        screen_->dispatchEventWith(engine::ScreenNavigator::TRANSITION_IN_COMPLETE);
    }
    [[nodiscard]] bool ready() override
    {
        return screen_->walker() && screen_->walker()->visible() && screen_->wait4Touch();
    }
    void end() override
    {
        rig_.leave(screen_);
        common::ClothedAvatarCache::instance().clearAll();
    }

private:
    std::shared_ptr<model::testing::FakeCommandChannel> channel_ =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<quest::HexMap> screen_;
};

[[maybe_unused]] const bool registered = vesk::bench::registerLoadCase<BoardShowing>("BM_HexMapShow", 1.5);

} // namespace

BENCHMARK_MAIN();
