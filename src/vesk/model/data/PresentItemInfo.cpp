/*
 * Extends the displayed item with what belongs to one present: its arrival time, box entry id and
 * title. The base constructor gets the shared values, including the unit with its fallback.
 */
#include "vesk/model/data/PresentItemInfo.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

PresentItemInfo::PresentItemInfo(std::uint32_t itemId, std::string iconFileName, std::string name,
                                 std::string description, std::uint32_t count, std::uint32_t category,
                                 const std::optional<std::string>& unit, data::Date inboundTime,
                                 double instanceId, std::string presentTitle)
    : ItemInfo(itemId, std::move(iconFileName), std::move(name), std::move(description), count, category,
               unit),
      inboundTime(inboundTime), instanceId(instanceId), presentTitle(std::move(presentTitle))
{
}

// Hides the base class's function of the same name, which makes a plain ItemInfo from the same
// record. receiveBoxId becomes instanceId and is kept apart from itemId.
std::shared_ptr<PresentItemInfo> PresentItemInfo::fromCmddReceiveItem(const data::CmddReceiveItem& c)
{
    return std::make_shared<PresentItemInfo>(c.itemId, c.thumbnailPath.value_or(""), c.itemName.value_or(""),
                                             c.description.value_or(""), c.num, c.itemCategory, c.itemUnit,
                                             c.distributionDate, c.receiveBoxId, c.presentName.value_or(""));
}

} // namespace vesk::model
