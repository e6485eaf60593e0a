/*
 * Converts a server quest message into a mission record that owns its texts.
 */
#include "vesk/quest/data/MissionData.hpp"

#include "vesk/data/Messages.hpp"

#include <utility>

namespace vesk::quest {

MissionData::MissionData(std::uint32_t id, std::string title, bool isNew, bool isCleared,
                         std::uint32_t difficulty, std::int64_t stamina, std::string hexMapXmlName)
    : id(id), title(std::move(title)), isNew(isNew), isCleared(isCleared), difficulty(difficulty),
      stamina(stamina), hexMapXmlName(std::move(hexMapXmlName))
{
}

// Status 0 means new and 2 means cleared; any other value, such as 1, leaves both flags false. An
// absent title or map name becomes an empty string.
MissionData MissionData::fromCmddQuest(const data::CmddQuest& quest)
{
    return MissionData(quest.questId, quest.questName.value_or(""), quest.clearStatus == 0,
                       quest.clearStatus == 2, quest.difficulty, quest.actionPoint,
                       quest.xmlName.value_or(""));
}

} // namespace vesk::quest
