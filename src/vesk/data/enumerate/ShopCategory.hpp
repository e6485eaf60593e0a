#pragma once
// Shop categories, carried by `shopCategory` of CmddShopCategory and CmdGetShopMenu.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk::data {

enum class ShopCategory : std::int32_t {
    JEWEL = 1,
    MASTER_KEY = 2,
    SWEETS = 3,
    GACHA_ITEM = 4,
    ACTION = 5,
    CLOSET_SPACE = 6,
    FRIEND_SPACE = 7,
    GOOD_VALUE_SET = 8,
};

// The category's button part on the shop's top menu. These lookups raise ArgumentError
// "Unknown shop category: " followed by the value for any other category.
[[nodiscard]] std::string_view shopButtonPart(std::int64_t category);
// The third field of the category's "urn:shop:" links; none for closet space.
[[nodiscard]] std::optional<std::string_view> shopUrnWord(std::int64_t category);
// The category a "urn:shop:" word names, if any.
[[nodiscard]] std::optional<ShopCategory> shopCategoryOfUrnWord(std::string_view word);

} // namespace vesk::data
