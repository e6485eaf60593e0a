#pragma once
// One quest of an area as the area map, the departure wizard and the quest screen see it: its id,
// title, marks, difficulty, stamina cost and the name of its board file.

#include <cstdint>
#include <string>

namespace vesk::data {
class CmddQuest;
} // namespace vesk::data

namespace vesk::quest {

class MissionData {
public:
    MissionData() = default;
    MissionData(std::uint32_t id, std::string title, bool isNew, bool isCleared, std::uint32_t difficulty,
                std::int64_t stamina, std::string hexMapXmlName);

    // New for clear status 0, cleared for 2, neither otherwise.
    [[nodiscard]] static MissionData fromCmddQuest(const data::CmddQuest& quest);

    std::uint32_t id = 0;
    std::string title;
    bool isNew = false;
    bool isCleared = false;
    std::uint32_t difficulty = 0;
    // The stamina the quest costs; wide enough for any unsigned wire value.
    std::int64_t stamina = 0;
    std::string hexMapXmlName;
};

} // namespace vesk::quest
