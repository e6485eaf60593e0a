#pragma once
// What the departure wizard hands to the area map, and the area map to the quest screen, once a
// quest has started: the area (set by the map), the assist, the quest, the battle data of the whole
// quest and the server's id of the run.

#include "vesk/quest/data/MissionData.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::data {
class CmddChainBattleData;
} // namespace vesk::data
namespace vesk::model {
class AssistInfo;
} // namespace vesk::model

namespace vesk::quest {

struct DepartureData {
    std::uint32_t areaId = 0;
    std::shared_ptr<model::AssistInfo> assist;
    MissionData mission;
    std::shared_ptr<data::CmddChainBattleData> battleData;
    std::string processId;
};

} // namespace vesk::quest
