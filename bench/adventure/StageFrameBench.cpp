// One steady frame of the story stage: five casts (one silhouetted) repeating their animes, three
// looping effects and two dressed avatars with their repeating anger effect. The update (scheduler
// and players) and the draw submission are timed apart on this thread's CPU clock; the figure is
// their sum against 10% of a 16.7 ms frame (1.67 ms). Allocations per frame are counted after a
// warm-up of drawn frames; the baseline is an empty stage's frame.

#include "vesk/adventure/display/AvatarController.hpp"
#include "vesk/adventure/display/CastController.hpp"
#include "vesk/adventure/display/EffectPlayer.hpp"
#include "vesk/adventure/display/IActorOwner.hpp"
#include "vesk/adventure/scenario/Scenario.hpp"
#include "vesk/adventure/scenario/ScenarioReader.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include "support/AvatarScene.hpp"
#include "support/FakeAssets.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace vesk;
using namespace vesk::adventure;

// The step the story's clock takes per frame, a thirtieth of a second; it is not the time budget
// the frame is measured against.
constexpr double FRAME = 1.0 / 30;
// The three effects have ids of their own but name their animation `fx` alike, so a single project
// under that key serves them all. The casts are looked up one by one, as c0 to c4.
constexpr const char* DEFS =
    "<scenario><defs><cast id='c0' src='c.ssae'/><cast id='c1' src='c.ssae'/><cast id='c2' src='c.ssae'/>"
    "<cast id='c3' src='c.ssae'/><cast id='c4' src='c.ssae'/>"
    "<effect id='fx0'><animation id='fx' src='f.ssae'/></effect><effect id='fx1'><animation id='fx' "
    "src='f.ssae'/></effect><effect id='fx2'><animation id='fx' src='f.ssae'/></effect>"
    "<avatar id='a0' characterId='1'/><avatar id='a1' characterId='1'/></defs></scenario>";

// Loads one fixture project and waits for it by stepping the juggler by hand. The result is filed
// under `relative`, the name given with the path. Null comes back if the load has not finished
// after 200 steps, about 3.3 seconds of juggler time.
std::shared_ptr<sspjplayer::Project> loadPlain(engine::Juggler& juggler, engine::Renderer& renderer,
                                               const std::string& relative)
{
    sspjplayer::RendererTextureBackend textures(renderer);
    sspjplayer::PlainUrlReader reader(juggler, nullptr);
    auto context = std::make_shared<sspjplayer::LoaderContext>();
    context->juggler = &juggler;
    context->textures = &textures;
    context->urls = &reader;
    context->log = [](const std::string&) {};
    // Declared after the texture backend, the reader and the context, which hold plain pointers to
    // one another, so the manager is destroyed before them.
    sspjplayer::SspjLoaderManager manager(context);
    manager.addUrl(std::string(VESK_FIXTURES) + "/" + relative, relative);
    bool done = false;
    manager.start([&](sspjplayer::SspjLoaderManager&) { done = true; },
                  [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                      throw std::runtime_error(failures.front());
                  });
    for (int step = 0; step < 200 && !done; ++step) {
        juggler.advanceTime(1.0 / 60);
    }
    return done ? manager.result().at(relative) : nullptr;
}

// The owner that the cast, effect and avatar controllers ask for their scenario, projects and
// services, together with the stage they are shown on. Built with `full` false it has the same
// layers and no actors, which makes the baseline.
class Stage : public display::IActorOwner {
public:
    explicit Stage(bool full)
    {
        std::string xml = DEFS;
        scenario_ = scenario::ScenarioReader::readBuffer(xml.data(), xml.size(), "/res/adv/s.xml", "/res");
        // The services and the scenario must be in place before `build`, since the controllers
        // made there receive `*this` as their owner.
        services_.juggler = &juggler_;
        services_.renderer = renderer_.get();
        stage_->addChild(screen_);
        screen_->addChild(layer_);
        if (full) {
            build();
        }
        // 240 drawn frames, eight seconds of story time, pass before anything is timed, on the
        // empty stage as well, so both cases start equally warmed up.
        for (int i = 0; i < 240; ++i) {
            frame();
            renderer_->renderStage(*stage_, 640, 1136);
        }
    }
    // The controllers go first, while the owner they refer to is still whole. Then the display
    // tree and the projects are let go, and the renderer last, as the projects' textures were made
    // through it. The window, the first member, outlives them all.
    ~Stage() override
    {
        casts_.clear();
        effects_.clear();
        avatars_.clear();
        stage_->removeChildren(true);
        assets_.reset();
        clothed_.clear();
        renderer_.reset();
    }

    [[nodiscard]] const scenario::Scenario& scenario() const override { return *scenario_; }
    [[nodiscard]] common::IAssets& assets() const override { return *assets_; }
    [[nodiscard]] std::shared_ptr<common::ClothedAvatarProject>
    getClothedAvatarProject(const std::string& id) const override
    {
        // An id that has not been dressed gives null, so `build` must fill the map before it makes
        // the avatar's controller.
        const auto found = clothed_.find(id);
        return found == clothed_.end() ? nullptr : found->second;
    }
    [[nodiscard]] std::shared_ptr<engine::DisplayObject> displayObject() const override { return screen_; }
    [[nodiscard]] const display::ActorServices& services() const override { return services_; }

    // Only the update; `draw` is kept apart so that the two can be timed separately.
    void frame()
    {
        juggler_.advanceTime(FRAME);
        stage_->advanceTime(FRAME);
    }
    void draw() { renderer_->renderStage(*stage_, 640, 1136); }

private:
    // Fills the stage in the order the lookups need: projects into the assets first, then the
    // actors that use them.
    void build()
    {
        const auto cast = loadPlain(juggler_, *renderer_, "adventure/cast/cast.ssae");
        const auto effect = loadPlain(juggler_, *renderer_, "adventure/cast/avatar_effect.ssae");
        // One loaded cast project stands behind all five casts and the effects too, which is why
        // the effects below play "talk", an anime of the cast.
        assets_->addAllProject({{"c0", cast},
                                {"c1", cast},
                                {"c2", cast},
                                {"c3", cast},
                                {"c4", cast},
                                {"fx", cast},
                                {common::Projects::AVATAR_EFFECT().id, effect}});
        // The casts stand 120 apart, at x = 40, 160, 280, 400 and 520, within the 640 wide stage.
        // Even ones loop "normal" and odd ones "talk"; the third, at 280, is the silhouetted one.
        for (int i = 0; i < 5; ++i) {
            scenario::EnterNode node;
            node.ref = "c" + std::to_string(i);
            node.anime = i % 2 == 0 ? "normal" : "talk";
            node.labels = {"a", "b"};
            node.loop = true;
            node.x = 40 + 120 * i;
            node.y = 300;
            node.filter = i == 2 ? display::CastController::FILTER_SILHOUETTE : "";
            casts_.push_back(std::make_unique<display::CastController>(
                *this, node, std::vector<std::string>{"normal", "talk"}, layer_));
            casts_.back()->player()->setScale(8);
        }
        for (int i = 0; i < 3; ++i) {
            scenario::PlayNode node;
            node.ref = "fx" + std::to_string(i);
            node.anime = "talk";
            node.loop = true;
            node.x = 100 + 200 * i;
            node.y = 700;
            effects_.push_back(std::make_unique<display::EffectPlayer>(*this, node, layer_));
            // Effects are started by an explicit call here, unlike the casts and avatars.
            effects_.back()->play();
        }
        // Both avatars are dressed from one base. It is built with the member backend, which lives
        // as long as the stage, not with a local one as in `loadPlain`.
        const auto base = vesk::testing::avatar::buildBase(textures_, true);
        for (int i = 0; i < 2; ++i) {
            const std::string id = "a" + std::to_string(i);
            // Entered under the avatar's id before its controller is made, so that
            // `getClothedAvatarProject` can already answer for it.
            clothed_[id] = std::make_shared<common::ClothedAvatarProject>(
                base, 1, nullptr, nullptr, std::make_shared<sspjplayer::LoaderContext>());
            scenario::EnterAvatarNode node;
            node.ref = id;
            node.labels = {"anger"};
            node.x = 200 + 240 * i;
            node.y = 1000;
            avatars_.push_back(std::make_unique<display::AvatarController>(*this, node, layer_));
        }
    }

    // Members are created in this order, so the window exists before the renderer and the renderer
    // before the texture backend that refers to it. The size matches the one passed to
    // `renderStage`.
    engine::SdlWindow window_{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer_ = std::make_unique<engine::Renderer>();
    sspjplayer::RendererTextureBackend textures_{*renderer_};
    engine::Juggler juggler_;
    std::shared_ptr<engine::Stage> stage_ = std::make_shared<engine::Stage>();
    std::shared_ptr<engine::DisplayObjectContainer> screen_ =
        std::make_shared<engine::DisplayObjectContainer>();
    std::shared_ptr<engine::DisplayObjectContainer> layer_ =
        std::make_shared<engine::DisplayObjectContainer>();
    scenario::Scenario::Ptr scenario_;
    std::shared_ptr<vesk::testing::FakeAssets> assets_ =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    std::map<std::string, std::shared_ptr<common::ClothedAvatarProject>> clothed_;
    display::ActorServices services_;
    std::vector<std::unique_ptr<display::CastController>> casts_;
    std::vector<std::unique_ptr<display::EffectPlayer>> effects_;
    std::vector<std::unique_ptr<display::AvatarController>> avatars_;
};

// The stage is built and warmed up before `timeFrames` is entered, so loading and the first frames
// stay out of the figures.
void run(benchmark::State& state, bool full)
{
    Stage stage(full);
    vesk::bench::timeFrames(
        state, [&] { stage.frame(); }, [&] { stage.draw(); });
}

// The constant exists for its initialiser, which registers the benchmarks before `main` runs them;
// nothing reads its value.
[[maybe_unused]] const bool registered = vesk::bench::registerFrameBenchmarks("BM_StoryStageFrame", run);

} // namespace

BENCHMARK_MAIN();
