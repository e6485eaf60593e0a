#pragma once
// The state of one quest run, carried from the quest screen to the board, between the board
// and its battles, and to the result screens. Its battle resources pass from record to record
// until a result screen disposes the record.

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::data {
class CmddChainBattleData;
} // namespace vesk::data

namespace vesk::model {
class QuestScore;
class AssistInfo;
class ChainBattleParam;
class ChainBattleScore;
} // namespace vesk::model

namespace vesk::screenparam {

class HexMapScreenParam {
public:
    static constexpr int PHASE_INIT = 0;   // quest screen to board
    static constexpr int PHASE_BATTLE = 1; // board to battle and back
    static constexpr int PHASE_RESULT = 2; // board to the won result

    // `hp` becomes the party's maximum hit points at phase 0 (0 without a party) and 0 otherwise;
    // no battle resources.
    HexMapScreenParam(int phase, std::string processId, std::uint32_t areaId, std::string xmlName,
                      std::string bgImgName, int pageNum, int hexQ, int hexR,
                      std::shared_ptr<data::CmddChainBattleData> battleData,
                      std::shared_ptr<model::QuestScore> score,
                      std::shared_ptr<model::ChainBattleScore> battleScore,
                      std::shared_ptr<model::AssistInfo> assist);

    // Disposes the battle resources once, when there are any, and clears them.
    void dispose();

    int phase;
    int hp;
    std::string processId;
    std::uint32_t areaId;
    std::string xmlName;
    std::string bgImgName;
    int pageNum;
    int hexQ;
    int hexR;
    std::shared_ptr<model::QuestScore> score;
    std::shared_ptr<model::AssistInfo> assist;
    std::shared_ptr<model::ChainBattleParam> chainBattleParam;
    std::shared_ptr<data::CmddChainBattleData> battleData;
    std::shared_ptr<model::ChainBattleScore> battleScore;
};

} // namespace vesk::screenparam
