// A steady frame of the formation view on the real control players: the five walkers from the
// avatar cache walking in their slots, the five level badges and the total HP over the background,
// and the balloon open with a line. Each frame's update (scheduler, walkers, players) and draw
// submission are timed apart on this thread's CPU clock with their allocations; the figure is
// their sum against 15% of a 16.7 ms frame (2.5 ms), with no allocation in a steady frame. The
// baseline is an empty stage's frame.

#include "vesk/quest/display/Formation.hpp"
#include "vesk/quest/display/FormationBalloon.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/avatar/ClothedAvatarCache.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/model/FakeCommandChannel.hpp"
#include "vesk/common/avatar/Walker.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"

#include "engine/display/Texture.hpp"

#include "QuestBenchStage.hpp"
#include "support/AvatarScene.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;
using quest::Formation;

// The FORMATION pack: the view's anime with the slots, badges and buttons, and the balloon's.
std::shared_ptr<sspjplayer::Project> formationProject(engine::Renderer& renderer)
{
    bench::AnimeShape view{Formation::ANIME,
                           {{Formation::HP_PART, 200, -480},
                            {Formation::CLOSE_BUTTON, -260, -520},
                            {Formation::SHIFT_BUTTON, 200, 480}},
                           {"formation_start", "formation_select_start", "formation_detail_start",
                            "formation_detail_normal", "formation_detail_end"}};
    for (std::size_t slot = 0; slot < Formation::SLOTS; ++slot) {
        const float x = -240.0F + 120.0F * static_cast<float>(slot);
        view.parts.push_back({Formation::slotPart(slot), x, 100, false});
        view.parts.push_back({Formation::badgeName(static_cast<int>(slot) + 1), x, 160});
    }
    bench::AnimeShape balloon{quest::FormationBalloon::ANIME, {}, {"balloon_open"}};
    for (int index = 0; index < quest::FormationBalloon::BALLOONS; ++index) {
        balloon.parts.push_back({quest::FormationBalloon::balloonPart(index), 0, -200});
    }
    return bench::buildProject(renderer, Formation::PACK, {view, balloon});
}

class View : public bench::QuestBenchStage {
public:
    explicit View(bool full)
    {
        if (full) {
            build();
        }
        warmUp(240, [this] { advance(); });
    }
    ~View()
    {
        stage->removeChildren(true);
        view_.reset();
        common::ClothedAvatarCache::instance().clearAll();
        Vesk::setCharFormation(std::nullopt);
    }

    // The walkers standing in their slots and the badges with their level, for the report.
    [[nodiscard]] int shownWalkers() const
    {
        int count = 0;
        for (const auto& walker : view_->walkers()) {
            count += walker && walker->parent() && walker->parent().get() != view_.get() ? 1 : 0;
        }
        return count;
    }
    [[nodiscard]] int shownBadges() const
    {
        int count = 0;
        for (const auto& text : view_->levelTexts()) {
            count += text ? 1 : 0;
        }
        return count;
    }

private:
    void build()
    {
        model::FormationChar::List party;
        for (std::uint32_t id = 1; id <= Formation::SLOTS; ++id) {
            party.push_back(std::make_shared<model::FormationChar>(id, 10 + id, 100 * id, 10, 0));
            common::ClothedAvatarCache::instance().updateProject(static_cast<int>(id), base_->clone());
        }
        Vesk::leaderCharId = 1;
        Vesk::setCharFormation(party);
        assets_->stockTexture(Formation::BACKGROUND,
                              engine::Texture::fromColor(*renderer, 640, 1136, 0xFF203040));
        context_->juggler = &juggler;
        context_->textures = &textures_;
        Formation::Services services;
        services.channel = channel_;
        services.renderer = renderer.get();
        services.loaderContext = context_;
        view_ = std::make_shared<Formation>(assets_, formationProject(*renderer), base_, nullptr, icons_,
                                            std::move(services));
        stage->addChild(view_);
        view_->validate();
        view_->balloon()->setVisible(true);
        view_->balloon()->openBalloon(0, "よろしくね！");
    }

    sspjplayer::RendererTextureBackend textures_{*renderer};
    std::shared_ptr<sspjplayer::Project> base_ = vesk::testing::avatar::buildBase(textures_, true);
    std::shared_ptr<sspjplayer::LoaderContext> context_ = std::make_shared<sspjplayer::LoaderContext>();
    std::shared_ptr<common::testing::StockedAssets> assets_ =
        std::make_shared<common::testing::StockedAssets>();
    std::shared_ptr<common::testing::StockedAssets> iconStore_ =
        std::make_shared<common::testing::StockedAssets>();
    common::CharIconManager icons_{*iconStore_};
    std::shared_ptr<model::testing::FakeCommandChannel> channel_ =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<Formation> view_;
};

void run(benchmark::State& state, bool full)
{
    View view(full);
    vesk::bench::timeFrames(
        state, [&] { view.advance(); }, [&] { view.draw(); });
    if (full) {
        state.counters["walkers"] = view.shownWalkers();
        state.counters["badges"] = view.shownBadges();
    }
}

[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_FormationFrame", run);

} // namespace

BENCHMARK_MAIN();
