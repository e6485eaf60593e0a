// A started quest handed on, on the sample content: from the departure record reaching the quest
// screen (the start reply's battle data, the forest's first quest and a character 6 assist), with
// no avatar cached, through the six dressed avatars built one by one and the board "hexMap" made
// from the screen's record, to the board's first full frame with the walker on the start hex
// waiting for a tap. The fades around it are not timed. Our own code's CPU time (the loader threads
// included, not the software GPU's raster) against the bare readers of the same files (target 1.5).

#include "QuestLoadCases.hpp"

#include "vesk/common/avatar/Walker.hpp"
#include "vesk/model/data/AssistInfo.hpp"
#include "vesk/quest/data/DepartureData.hpp"
#include "vesk/quest/display/AreaMap.hpp"
#include "vesk/quest/hexmap/HexMap.hpp"
#include "vesk/screenparam/HexMapScreenParam.hpp"

#include "engine/ui/ScreenNavigator.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

constexpr std::uint32_t FOREST_AREA = 1;

std::map<int, std::shared_ptr<data::Message>> areaReplies()
{
    auto areas = std::make_shared<data::CmdGetAreaListResp>();
    auto forest = std::make_shared<data::CmddArea>();
    forest->areaId = FOREST_AREA;
    forest->bgImgPath = "bg_area_01";
    areas->areaList.emplace();
    areas->areaList->push_back(forest);
    return {{data::CmdGetAreaListResp::CMD, areas},
            {data::CmdGetBannerResp::CMD, std::make_shared<data::CmdGetBannerResp>()}};
}

quest::DepartureData departure()
{
    quest::DepartureData record;
    record.areaId = FOREST_AREA;
    record.assist = std::make_shared<model::AssistInfo>();
    record.assist->charId = 6;
    record.assist->hp = 160;
    record.mission = quest::MissionData(101, "森の入口", true, false, 1, 3, "q_001_01");
    record.battleData = std::make_shared<data::CmddChainBattleData>();
    record.battleData->party = std::make_shared<data::CmddChainBattleParty>();
    record.battleData->party->maxHp = 910;
    record.processId = "bench-run";
    return record;
}

class Departing : public bench::QuestOpening {
public:
    using QuestOpening::QuestOpening;

    void prepare() override
    {
        QuestOpening::begin();
        rig_.stepUntil([this] { return QuestOpening::ready(); });
        screen_->onAreaList(areaReplies());
        rig_.stepUntil([this] { return screen_->areaMap() && screen_->areaMap()->opened(); });
        rig_.draw();
        common::ClothedAvatarCache::instance().clearAll();
        Vesk::leaderCharId = 1;
        toBoard_ = screen_->addEventListener(quest::Quest::HEX_MAP, [this](engine::Event&) { showBoard(); });
    }
    void begin() override { screen_->onQuestDepart(departure()); }
    [[nodiscard]] bool ready() override
    {
        return board_ && board_->walker() && board_->walker()->visible() && board_->wait4Touch();
    }
    void end() override
    {
        toBoard_.reset();
        if (board_) {
            rig_.leave(board_);
        }
        QuestOpening::end();
        common::ClothedAvatarCache::instance().clearAll();
    }

private:
    // As the navigator does on "hexMap": the board made with the screen's record.
    void showBoard()
    {
        quest::HexMap::Services services;
        services.makeLoader = makeLoader_;
        services.channel = channel_;
        services.juggler = &rig_.juggler;
        services.renderer = rig_.renderer.get();
        board_ = std::make_shared<quest::HexMap>(std::move(services));
        rig_.show(board_, screen_->screenArgs()->nextScreenParameter);
        board_->dispatchEventWith(engine::ScreenNavigator::TRANSITION_IN_COMPLETE);
    }

    engine::ListenerHandle toBoard_;
    std::shared_ptr<quest::HexMap> board_;
};

[[maybe_unused]] const bool registered = vesk::bench::registerLoadCase<Departing>("BM_DepartureToBoard", 1.5);

} // namespace

BENCHMARK_MAIN();
