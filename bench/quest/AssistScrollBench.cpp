// The assist list of 30 offered players (friends first, with their mark) scrolled back and forth
// on the real control players: each frame's update (scheduler, list, rows with their slide-in and
// bar texts) and draw submission are timed apart on this thread's CPU clock with their
// allocations, against 15% of a 16.7 ms frame (2.5 ms). A row coming into view is drawn anew
// (player, bar texts), so allocations are counted but have no target; rows_shown counts the rows
// drawn with their player. The baseline is an empty stage's frame.

#include "vesk/quest/display/AssistList.hpp"
#include "vesk/quest/display/AssistListItemRenderer.hpp"
#include "vesk/quest/display/AssistSelectButton.hpp"
#include "vesk/quest/display/AssistSelector.hpp"

#include "vesk/quest/display/StubAssistHost.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include "QuestBenchStage.hpp"
#include "ui/FrameTimer.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vesk;
using quest::AssistListItemRenderer;

constexpr int FRIENDS = 10;
constexpr int OTHERS = 20;
constexpr float STEP = 40;

std::shared_ptr<data::CmdGetAssistListResp> offer()
{
    auto reply = std::make_shared<data::CmdGetAssistListResp>();
    reply->assistFriendList.emplace();
    reply->assistRandomList.emplace();
    for (int i = 0; i < FRIENDS + OTHERS; ++i) {
        auto record = std::make_shared<data::CmddAssist>();
        record->playerId = 10 + i;
        record->name = "プレイヤー" + std::to_string(i);
        record->isFriend = i < FRIENDS;
        record->characterId = 1 + i % 5;
        record->level = 7 + i;
        record->hp = 210 + i;
        record->atk = 44 + i;
        record->playerRank = 12 + i;
        record->acquiringFriendPt = record->isFriend ? 20 : 10;
        (i < FRIENDS ? *reply->assistFriendList : *reply->assistRandomList).push_back(record);
    }
    return reply;
}

class Page : public bench::QuestBenchStage {
public:
    explicit Page(bool full)
    {
        if (full) {
            build();
        }
        warmUp(240, [this] { frame(); });
    }

    void frame()
    {
        if (page_) {
            position_ += step_;
            if (position_ > span_ || position_ < 0) {
                step_ = -step_;
                position_ += 2 * step_;
            }
            page_->list()->scrollTo(0, position_);
        }
        advance();
        if (page_) {
            page_->list()->validate();
        }
    }

    // The rows shown with their player, for the report.
    [[nodiscard]] int shownRows() const
    {
        int count = 0;
        if (page_) {
            for (const auto& renderer : page_->list()->activeRenderers()) {
                const auto* row = dynamic_cast<const AssistListItemRenderer*>(renderer.get());
                count += row && row->rowPlayer() ? 1 : 0;
            }
        }
        return count;
    }

private:
    void build()
    {
        assets_->addAllProject({{common::Projects::AREA_MAP_DETAIL().id,
                                 bench::buildProject(*renderer, "quest_detail",
                                                     {{quest::AssistSelector::ANIME,
                                                       {{"q_subtitle", 0, -440}},
                                                       {quest::AssistSelector::NORMAL_LABEL}},
                                                      {AssistListItemRenderer::ANIME,
                                                       {{quest::AssistSelectButton::PART_NAME, 300, 96},
                                                        {AssistListItemRenderer::DETAIL_BUTTON, 520, 96},
                                                        {AssistListItemRenderer::FRIEND_MARK, 40, 30}},
                                                       {"q_slide_end"}}})}});
        assets_->stockProject(common::Projects::FRIEND_DETAIL().id);
        assets_->stockProject(common::Projects::POPUP().id);
        page_ = std::make_shared<quest::AssistSelector>(host_, quest::AssistSelector::Services{channel_, {}});
        stage->addChild(page_);
        page_->validate();
        page_->restart();
        channel_->reply(offer());
        page_->list()->validate();
        span_ = (FRIENDS + OTHERS) * (AssistListItemRenderer::HEIGHT + quest::AssistList::GAP) -
                quest::AssistList::HEIGHT;
    }

    std::shared_ptr<common::testing::StockedAssets> assets_ =
        std::make_shared<common::testing::StockedAssets>();
    quest::testing::StubAssistHost host_{assets_};
    std::shared_ptr<model::testing::FakeCommandChannel> channel_ =
        std::make_shared<model::testing::FakeCommandChannel>();
    std::shared_ptr<quest::AssistSelector> page_;
    float position_ = 0;
    float step_ = STEP;
    float span_ = 0;
};

void run(benchmark::State& state, bool full)
{
    Page page(full);
    vesk::bench::timeFrames(
        state, [&] { page.frame(); }, [&] { page.draw(); });
    if (full) {
        state.counters["rows_shown"] = page.shownRows();
    }
}

[[maybe_unused]] const bool registered =
    vesk::bench::registerFrameBenchmarks("BM_AssistListScroll30Rows", run);

} // namespace

BENCHMARK_MAIN();
