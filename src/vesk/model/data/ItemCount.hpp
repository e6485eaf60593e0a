#pragma once
// A bare item id with a count.

#include <cstdint>

namespace vesk::data {
class CmddItem;
} // namespace vesk::data

namespace vesk::model {

class ItemCount {
public:
    ItemCount(std::uint32_t itemId, std::uint32_t count) : itemId(itemId), count(count) {}

    [[nodiscard]] static ItemCount fromCmddItem(const data::CmddItem& c);

    std::uint32_t itemId;
    std::uint32_t count;
};

} // namespace vesk::model
