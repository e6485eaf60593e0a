#include "vesk/screenparam/HexMapScreenParam.hpp"

#include "vesk/model/data/ChainBattleParam.hpp"

#include "vesk/data/Messages.hpp"

#include <utility>

namespace vesk::screenparam {
namespace {

int initialHp(int phase, const std::shared_ptr<data::CmddChainBattleData>& battleData)
{
    if (phase != HexMapScreenParam::PHASE_INIT || !battleData || !battleData->party) {
        return 0;
    }
    return battleData->party->maxHp;
}

} // namespace

HexMapScreenParam::HexMapScreenParam(int phase, std::string processId, std::uint32_t areaId,
                                     std::string xmlName, std::string bgImgName, int pageNum, int hexQ,
                                     int hexR, std::shared_ptr<data::CmddChainBattleData> battleData,
                                     std::shared_ptr<model::QuestScore> score,
                                     std::shared_ptr<model::ChainBattleScore> battleScore,
                                     std::shared_ptr<model::AssistInfo> assist)
    : phase(phase), hp(initialHp(phase, battleData)), processId(std::move(processId)), areaId(areaId),
      xmlName(std::move(xmlName)), bgImgName(std::move(bgImgName)), pageNum(pageNum), hexQ(hexQ), hexR(hexR),
      score(std::move(score)), assist(std::move(assist)), battleData(std::move(battleData)),
      battleScore(std::move(battleScore))
{
}

void HexMapScreenParam::dispose()
{
    if (auto param = std::exchange(chainBattleParam, nullptr)) {
        param->dispose();
    }
}

} // namespace vesk::screenparam
