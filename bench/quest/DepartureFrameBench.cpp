// Frames of the departure wizard on the real control players while the quest list's opening plays:
// the bar with its back button, the shade and the five quest buttons of a six-quest area sliding
// in with their titles, marks, stars and stamina labels, the page buttons and the counter. The
// list is opened again at the start of the frame after its opening ended, so every frame is one of
// an opening. Each frame's update (scheduler, players) and draw submission are timed apart on this
// thread's CPU clock with their allocations; the figure is their sum against 15% of a 16.7 ms
// frame (2.5 ms), with no allocation in a frame; reopen_allocs are the update's allocations made
// by the reopenings themselves, per frame. The baseline is an empty stage's frame.

#include "vesk/quest/display/QuestDetailFinalView.hpp"
#include "vesk/quest/display/QuestDetailMenu.hpp"
#include "vesk/quest/display/QuestSelector.hpp"

#include "vesk/common/avatar/CharIconManager.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include "engine/display/text/TextField.hpp"

#include "QuestBenchStage.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vesk;

std::vector<bench::PartPlace> listParts()
{
    std::vector<bench::PartPlace> parts;
    for (std::size_t slot = 0; slot < quest::QuestSelector::SLOTS.size(); ++slot) {
        parts.push_back({quest::QuestSelector::SLOTS[slot], 0, -300 + 120 * static_cast<float>(slot)});
    }
    parts.push_back({quest::QuestSelector::PREV_BUTTON, -200, 320});
    parts.push_back({quest::QuestSelector::NEXT_BUTTON, 200, 320});
    return parts;
}

std::vector<quest::MissionData> sixQuests()
{
    std::vector<quest::MissionData> missions;
    for (std::uint32_t id = 1; id <= 6; ++id) {
        missions.emplace_back(id, "クエスト " + std::to_string(id), id % 2 == 0, id % 3 == 0, id % 7, id + 2,
                              "q_001_01");
    }
    return missions;
}

class Wizard : public bench::QuestBenchStage {
public:
    explicit Wizard(bool full)
    {
        if (full) {
            build();
        }
        warmUp(240, [this] {
            reopenWhenOpened();
            advance();
        });
    }

    // Opens the list again once its opening has ended.
    void reopenWhenOpened()
    {
        if (wizard_ && wizard_->questSelector()->counter()->visible()) {
            const long before = bench::allocationCount();
            wizard_->restart("はじまりの森", sixQuests());
            reopenAllocations += bench::allocationCount() - before;
        }
    }

    // Made by the reopenings themselves (the quest records, the labels' texts), not by the frames.
    long reopenAllocations = 0;

private:
    void build()
    {
        assets_->addAllProject(
            {{common::Projects::AREA_MAP_DETAIL().id,
              bench::buildProject(
                  *renderer, "quest",
                  {{quest::QuestDetailMenu::ANIME,
                    {{"quest_bar", 0, 430}, {quest::QuestDetailMenu::BACK_BUTTON, -248, 430}},
                    {"_start"}},
                   {quest::QuestSelector::ANIME, listParts(), {"_start", quest::QuestSelector::END_LABEL}},
                   {"q_slide_subtitle", {{"quest_update_btn", 220, 310}}, {"_start", "q_subtitle_normal"}},
                   {quest::QuestDetailFinalView::ANIME,
                    {{quest::QuestDetailFinalView::OK_BUTTON, 0, 300}},
                    {"q_item_start", "q_item_normal", "q_item_end", "q_final_end", "_end"}}})}});
        assets_->stockProject(common::Projects::POPUP().id);
        wizard_ = std::make_shared<quest::QuestDetailMenu>(
            assets_, icons_, quest::QuestDetailMenu::Services{{channel_, {}}, {channel_}});
        stage->addChild(wizard_);
        wizard_->validate();
        wizard_->restart("はじまりの森", sixQuests());
    }

    std::shared_ptr<common::testing::StockedAssets> assets_ =
        std::make_shared<common::testing::StockedAssets>();
    common::CharIconManager icons_{*assets_};
    std::shared_ptr<model::testing::FakeCommandChannel> channel_ =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<quest::QuestDetailMenu> wizard_;
};

void run(benchmark::State& state, bool full)
{
    Wizard wizard(full);
    wizard.reopenAllocations = 0;
    vesk::bench::timeFrames(
        state,
        [&] {
            wizard.reopenWhenOpened();
            wizard.advance();
        },
        [&] { wizard.draw(); });
    if (full) {
        state.counters["reopen_allocs"] =
            static_cast<double>(wizard.reopenAllocations) / static_cast<double>(state.iterations());
    }
}

[[maybe_unused]] const bool registered =
    vesk::bench::registerFrameBenchmarks("BM_DepartureListOpeningFrame", run);

} // namespace

BENCHMARK_MAIN();
