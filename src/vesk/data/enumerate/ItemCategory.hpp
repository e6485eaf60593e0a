#pragma once
// Item categories, carried by `itemCategory` of item, present and reward records.

#include <cstdint>
#include <string_view>

namespace vesk::data {

enum class ItemCategory : std::int32_t {
    JEWEL = 1,
    GOLD = 2,
    FRIEND_POINT = 3,
    KEY = 4,
    SWEETS = 5,
    GACHA_ITEM = 6,
    RECOVERY = 7,
    EXTENSION = 8,
    VALUE_PACK = 9,
    HELPER_ITEM = 10,
    COSTUME = 11,
    SET_COSTUME = 12,
    STILL = 13,
    CARD = 14,
};

// The category word of the reward texts; "エラー" for 0 and any unknown value.
[[nodiscard]] std::string_view itemCategoryName(std::int64_t category);
// The counting word of the reward texts; "個" for an unknown value.
[[nodiscard]] std::string_view itemCategoryUnit(std::int64_t category);

} // namespace vesk::data
