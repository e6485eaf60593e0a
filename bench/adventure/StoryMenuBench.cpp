// The story menu's scenario list of 100 rows flung back and forth, on the real control players
// over the test's small STORY project: each frame's update (scheduler, list, rows) and draw
// submission are timed on this thread's CPU clock, with their allocations, against 10% of a
// 16.7 ms frame (1.67 ms); the baseline is an empty stage's frame. The counter uncached_rows
// counts shown rows whose pictures are not the screen's cached textures (target 0).

#include "vesk/adventure/StoryWorld.hpp"

#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/list/CommonSelectListItemRenderer.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include "engine/app/SdlWindow.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"

#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;

// Drives one Menu object per benchmark run, which holds either the filled story screen or, as the
// baseline, only a window, a renderer and an empty stage. The constructor feeds the screen by
// hand: it installs the control services, adds the projects, attaches the story to the stage and
// then answers its two list requests in order. After that, run calls update and draw in turn, so
// both variants pass through the same code and differ only in whether list_ is set. The control
// services are set through a static call and outlive the object unless the destructor clears them.
constexpr double FRAME = 1.0 / 60;
constexpr int ROWS = 100;

// Every file of the menu's queue is missing, at once: the layer goes on without it.
class MissingFiles final : public common::IRawFileLoader {
public:
    void load(const std::string&, int, Completion done) override
    {
        // The answer is given inside load itself, so the caller's completion has already run when
        // load returns. An exception from it is caught here, since it would otherwise travel back
        // up through the code that started the load.
        common::RawLoadResult result;
        result.errorNumber = 1;
        try {
            done(std::move(result));
        } catch (const std::exception&) {
            // The manager reports each missing file; the menu does not need them.
        }
    }
};

std::shared_ptr<data::CmdGetStoryScenarioListResp> rows()
{
    auto reply = std::make_shared<data::CmdGetStoryScenarioListResp>();
    reply->storyScenarioList.emplace();
    // The ids count from 0 and the titles from 1, so the last row has an id ending in 99 and a
    // title with 100. Every third row is marked new, which makes 34 of the 100 rows carry the flag
    // (0, 3, up to 99).
    for (int i = 0; i < ROWS; ++i) {
        auto row = std::make_shared<data::CmddStoryScenarioSelector>();
        row->id = "story_main/story_main_01/story_main_01_" + std::to_string(i);
        row->title = "第1章 " + std::to_string(i + 1) + "話";
        row->isNew = i % 3 == 0;
        row->stamina = 5;
        reply->storyScenarioList->push_back(row);
    }
    return reply;
}

class Menu {
public:
    explicit Menu(bool full)
    {
        // The baseline stops here with story_ and list_ null. The other methods test list_ before
        // using it, so they also work on the empty stage.
        if (!full) {
            return;
        }
        common::SspjBasedControl::installServices(
            {&juggler_, common::AnimeControlPlayer::factory({&juggler_, renderer_.get()}), {}, {}});
        for (const char* flag : {"1stStoryTutorial", "2ndStoryTutorial", "story"}) {
            Vesk::completeTutorial(flag);
        }
        common::AssetServices services;
        services.loader = std::make_shared<MissingFiles>();
        // The delay is ignored and the callback runs at once, within the call that set the
        // timeout, so no wait has to be played out on the juggler.
        services.setTimeout = [](std::function<void()> callback, double) { callback(); };
        auto root = std::make_shared<common::LayeredAssets>(nullptr, services);
        root->addAllProject(
            {{common::Projects::STORY().id, adventure::testing::buildStoryProject(*renderer_)},
             {common::Projects::NEW_FLAG().id,
              adventure::testing::buildOneCellProject(*renderer_, "new", 40, 20, 0xFFFF2020)},
             {common::Projects::COMMON_PARTS_SSCE().id,
              adventure::testing::buildOneCellProject(*renderer_, "common_select_btn", 120, 40, 0xFF808080)},
             {common::Projects::POPUP().id, std::make_shared<sspjplayer::Project>("popup.sspj")}});
        adventure::Story::Services parts;
        // The channel is a member of this object, so the shared pointer gets a deleter that does
        // nothing. Ownership stays here, and channel_ has to live longer than the story that uses
        // it.
        parts.channel = std::shared_ptr<model::ICommandChannel>(&channel_, [](model::ICommandChannel*) {});
        parts.juggler = &juggler_;
        story_ = std::make_shared<adventure::Story>(std::move(parts));
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = root;
        args->nextScreenParameter = std::make_shared<screenparam::ScreenJumpParam>("urn:adv:main");
        story_->setScreenArgs(args);
        stage_->addChild(story_);
        story_->validate();
        settle();
        auto& selector = *story_->selector();
        // The order matters: the chapters arrive and are validated into the list, the first one is
        // selected, and only then is the scenario reply handed over. list_ is fetched last, and
        // settle plays out what the replies started.
        channel_.answer(data::CmdGetStoryList::CMD, chapters());
        selector.chapterList()->validate();
        selector.chapterList()->setSelectedIndex(0);
        channel_.answer(data::CmdGetStoryScenarioList::CMD, rows());
        list_ = selector.scenarioList();
        settle();
    }
    ~Menu()
    {
        // The screen leaves the stage while the services are still installed; only then are they
        // replaced by empty ones, so that the next Menu doesn't meet pointers to this one's
        // juggler and renderer.
        stage_->removeChildren(true);
        common::SspjBasedControl::installServices({});
    }

    void update()
    {
        if (list_) {
            position_ += step_;
            // Turning back takes two steps, one to undo the overshoot and one to move on. With a
            // step of 90 the position climbs to 14310, the next 14400 exceeds 14328, and it
            // becomes 14220; at the lower end -90 becomes 90.
            if (position_ > SPAN || position_ < 0) {
                step_ = -step_;
                position_ += 2 * step_;
            }
            list_->scrollTo(0, position_);
        }
        juggler_.advanceTime(FRAME);
        stage_->advanceTime(FRAME);
        if (list_) {
            // Validating here puts the list's pending work into the timed update instead of
            // leaving it to the draw.
            list_->validate();
        }
    }
    void draw() { renderer_->renderStage(*stage_, 640, 1136); }

    // Shown rows whose background or mark is not one of the screen's cached textures.
    [[nodiscard]] int uncachedRows() const
    {
        int count = 0;
        if (!list_) {
            return count;
        }
        for (const auto& renderer : list_->activeRenderers()) {
            const auto* row = dynamic_cast<const common::CommonSelectListItemRenderer*>(renderer.get());
            if (row == nullptr) {
                continue;
            }
            // A missing background counts as uncached, while a missing mark is accepted, since not
            // each row is new. A row adds 1 if either test fails, and never 2.
            const bool background = row->backgroundImage() && row->backgroundImage()->texture() ==
                                                                  story_->getTexture("common_select_btn");
            const bool mark =
                !row->newFlagImage() || row->newFlagImage()->texture() == story_->getTexture("new");
            count += background && mark ? 0 : 1;
        }
        return count;
    }

private:
    static constexpr float SPAN = ROWS * 151.0F - 772;

    static std::shared_ptr<data::CmdGetStoryListResp> chapters()
    {
        auto reply = std::make_shared<data::CmdGetStoryListResp>();
        reply->storyList.emplace();
        auto entry = std::make_shared<data::CmddStorySelector>();
        entry->id = 1;
        reply->storyList->push_back(entry);
        return reply;
    }
    // Plays the ranges out and draws a few frames.
    void settle()
    {
        // 240 steps of 1/60 second play four seconds, with a draw at steps 0, 60, 120 and 180.
        for (int i = 0; i < 240; ++i) {
            juggler_.advanceTime(FRAME);
            stage_->advanceTime(FRAME);
            if (i % 60 == 0) {
                draw();
            }
        }
    }

    // Members are destroyed in reverse order, so the list and the story go before the channel, the
    // stage and the juggler, and the renderer goes before its window.
    engine::SdlWindow window_{{.width = 640, .height = 1136, .headless = true}};
    std::unique_ptr<engine::Renderer> renderer_ = std::make_unique<engine::Renderer>();
    vesk::testing::HubStack hub_;
    engine::Juggler juggler_;
    std::shared_ptr<engine::Stage> stage_ = std::make_shared<engine::Stage>();
    adventure::testing::HandChannel channel_;
    std::shared_ptr<adventure::Story> story_;
    std::shared_ptr<common::CommonSelectList> list_;
    float position_ = 0;
    float step_ = 90;
};

void run(benchmark::State& state, bool full)
{
    Menu menu(full);
    // These 120 untimed frames bring the fling to position 10800, still on its way down; the first
    // turn comes at update 160.
    for (int i = 0; i < 120; ++i) {
        menu.update();
        menu.draw();
    }
    vesk::bench::timeFrames(
        state, [&] { menu.update(); }, [&] { menu.draw(); });
    if (full) {
        state.counters["uncached_rows"] = menu.uncachedRows();
    }
}

// Initialising this variable registers the benchmarks before main starts; its value is not read.
[[maybe_unused]] const bool registered =
    vesk::bench::registerFrameBenchmarks("BM_StoryMenuFling100Rows", run);

} // namespace

BENCHMARK_MAIN();
