/*
 * Converts sweets records, each an item plus the star parts it gives. The inner item may be
 * missing, and the result is a full object all the same.
 */
#include "vesk/model/data/SweetsItemInfo.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

SweetsItemInfo::SweetsItemInfo(std::uint32_t itemId, std::string iconFileName, std::string name,
                               std::string description, std::uint32_t count, std::uint32_t category,
                               std::int32_t effect)
    : ItemInfo(itemId, std::move(iconFileName), std::move(name), std::move(description), count, category),
      effect(effect)
{
}

std::shared_ptr<SweetsItemInfo> SweetsItemInfo::fromCmddSweetsItem(const data::CmddSweetsItem& c)
{
    const auto effect = static_cast<std::int32_t>(c.starPartsNum);
    if (!c.item) {
        // Id, count and category are 0 and the texts empty, but effect keeps the wire's number.
        return std::make_shared<SweetsItemInfo>(0u, "", "", "", 0u, 0u, effect);
    }
    const auto& i = *c.item;
    return std::make_shared<SweetsItemInfo>(i.itemId, i.imgFileName.value_or(""), i.name.value_or(""),
                                            i.caption.value_or(""), i.num, i.itemCategory, effect);
}

} // namespace vesk::model
