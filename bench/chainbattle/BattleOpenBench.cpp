// A later battle of a quest opened as the board opens it, on the sample content: the battle screen
// on a phase-1 record that carries the bundle and both layers the quest's first battle loaded, from
// the screen's start to the puzzle's first full frame. Our own code's CPU time (the loader threads
// included, not the software GPU's raster) against the files it opened (the avatar-effect and
// pop-up projects and the enemies' files) read with the bare readers (target 1.3). The kept
// resources are loaded once, untimed. The second figure leaves the puzzle out: the screen's own
// loads alone.

#include "vesk/ChainBattleContainer.hpp"

#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/model/data/ChainBattleParam.hpp"
#include "vesk/model/data/QuestScore.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "support/ChainBattleData.hpp"
#include "ui/ScreenLoad.hpp"

#include "engine/display/DisplayObjectContainer.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;
using screenparam::HexMapScreenParam;

class LaterBattle : public bench::LoadCase {
public:
    // With `puzzleless` the screen's puzzle is an empty stand-in: the loads alone.
    LaterBattle(bench::LoadStage& rig, bool puzzleless) : rig_(rig), puzzleless_(puzzleless) {}

    ~LaterBattle() override { common::ClothedAvatarCache::instance().clearAll(); }

    void prepare() override
    {
        if (kept_) {
            return;
        }
        dressParty();
        // The quest's first battle, untimed: it leaves the kept resources in its record.
        begin();
        rig_.stepUntil([this] { return ready(); });
        kept_ = record_->chainBattleParam;
        end();
    }
    void begin() override
    {
        record_ = std::make_shared<HexMapScreenParam>(HexMapScreenParam::PHASE_BATTLE, "run", 1, "q_001_01",
                                                      "bg_area_01", 1, -1, 7, testing::battleData(), nullptr,
                                                      nullptr, nullptr);
        record_->hp = 1000;
        record_->score = std::make_shared<model::QuestScore>();
        record_->chainBattleParam = kept_;
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = rig_.root;
        args->nextScreenParameter = record_;
        // The shell's services but the hub's: the scene sends nothing here.
        ChainBattleContainer::Services services;
        services.makeLoader = makeLoader_;
        services.juggler = rig_.shell.juggler;
        services.renderer = rig_.shell.renderer;
        services.scene.players = {rig_.shell.juggler, rig_.shell.renderer};
        if (puzzleless_) {
            services.makePuzzle = [](const ChainBattleContainer::PuzzleArgs&) {
                return ChainBattleContainer::Puzzle{std::make_shared<engine::DisplayObjectContainer>(), {}};
            };
        }
        screen_ = std::make_shared<ChainBattleContainer>(std::move(services));
        screen_->setScreenArgs(args);
        rig_.stage->addChild(screen_);
        screen_->validate();
    }
    [[nodiscard]] bool ready() override { return screen_->puzzle() != nullptr; }
    void end() override
    {
        rig_.stage->removeChild(*screen_, true);
        screen_.reset();
        record_.reset();
    }

private:
    // The party's avatars, ready-made in the cache as the departure leaves them.
    void dressParty()
    {
        auto loader = makeLoader_();
        for (const int key : {1, 2, 3, 4, 5, common::ClothedAvatarCache::ASSIST_KEY}) {
            const auto& avatar = common::Projects::AVATAR();
            loader->addProject({"avatar" + std::to_string(key), avatar.url, avatar.loaderOptions});
        }
        bool done = false;
        loader->start([&done](sspjplayer::SspjLoaderManager&) { done = true; },
                      [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                          throw std::runtime_error("avatar: " + failures.front());
                      });
        rig_.stepUntil([&done] { return done; });
        for (const int key : {1, 2, 3, 4, 5, common::ClothedAvatarCache::ASSIST_KEY}) {
            common::ClothedAvatarCache::instance().updateProject(
                key, loader->result().at("avatar" + std::to_string(key)));
        }
    }

    bench::LoadStage& rig_;
    bool puzzleless_ = false;
    std::function<std::unique_ptr<sspjplayer::SspjLoaderManager>()> makeLoader_ =
        screenProjectLoader(rig_.shell);
    std::shared_ptr<model::ChainBattleParam> kept_;
    std::shared_ptr<HexMapScreenParam> record_;
    std::shared_ptr<ChainBattleContainer> screen_;
};

[[maybe_unused]] const bool registered = [] {
    bench::registerLoadBenchmark("BM_LaterBattleOpen", 1.3, [](bench::LoadStage& rig) {
        return std::make_unique<LaterBattle>(rig, false);
    });
    bench::registerLoadBenchmark("BM_LaterBattleLoadsOnly", 1.3, [](bench::LoadStage& rig) {
        return std::make_unique<LaterBattle>(rig, true);
    });
    return true;
}();

} // namespace

BENCHMARK_MAIN();
