#pragma once
// Sweets that the player can give a character, with the number of star parts they give.

#include "vesk/model/data/ItemInfo.hpp"

namespace vesk::data {
class CmddSweetsItem;
} // namespace vesk::data

namespace vesk::model {

class SweetsItemInfo final : public ItemInfo {
public:
    // The unit is always the default.
    SweetsItemInfo(std::uint32_t itemId, std::string iconFileName, std::string name, std::string description,
                   std::uint32_t count, std::uint32_t category, std::int32_t effect);

    // The item values from the inner item record (none when it is absent), `effect` from starPartsNum.
    [[nodiscard]] static std::shared_ptr<SweetsItemInfo> fromCmddSweetsItem(const data::CmddSweetsItem& c);

    // Star parts given.
    std::int32_t effect;
};

} // namespace vesk::model
