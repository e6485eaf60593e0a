/*
 * Builds display items from three kinds of server record, which have their own field names for the
 * same things. Absent texts become empty, while an absent unit is passed on as it is, so that the
 * constructor alone picks the fallback.
 */
#include "vesk/model/data/ItemInfo.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

ItemInfo::ItemInfo(std::uint32_t itemId, std::string iconFileName, std::string name, std::string description,
                   std::uint32_t count, std::uint32_t category, const std::optional<std::string>& unit)
    : itemId(itemId), iconFileName(std::move(iconFileName)), name(std::move(name)),
      description(std::move(description)), count(count), category(category),
      unit(unit && !unit->empty() ? *unit : DEFAULT_UNIT)
{
}

std::shared_ptr<ItemInfo> ItemInfo::fromCmddItem(const data::CmddItem& c)
{
    return std::make_shared<ItemInfo>(c.itemId, c.imgFileName.value_or(""), c.name.value_or(""),
                                      c.caption.value_or(""), c.num, c.itemCategory, c.unit);
}

std::shared_ptr<ItemInfo> ItemInfo::fromCmddReceiveItem(const data::CmddReceiveItem& c)
{
    return std::make_shared<ItemInfo>(c.itemId, c.thumbnailPath.value_or(""), c.itemName.value_or(""),
                                      c.description.value_or(""), c.num, c.itemCategory, c.itemUnit);
}

std::shared_ptr<ItemInfo> ItemInfo::fromCmddShopItem(const data::CmddShopItem& c)
{
    // The id is the shop entry's shopItemId, not an itemId. No unit is passed, which gives the
    // default one.
    return std::make_shared<ItemInfo>(c.shopItemId, c.imgFileName.value_or(""), c.name.value_or(""),
                                      c.caption.value_or(""), 1u, CATEGORY_VALUE_PACK);
}

} // namespace vesk::model
