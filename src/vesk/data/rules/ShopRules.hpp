#pragma once
// Rules of the shop, gacha and jewel messages: the age limit, the buy reply table, gacha
// prices and draw rarity, banner animation names, owned counts and category buttons.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::data {

// The monthly jewel spending limit in yen of an age status: 1 5000, 2 30000, otherwise none.
[[nodiscard]] std::optional<std::uint32_t> monthlyLimitYen(std::uint32_t ageStatus);
// The refusal of a real-money good whose price would pass the month's limit.
[[nodiscard]] std::optional<std::string_view> ageLimitRefusal(std::uint32_t ageStatus, std::uint32_t useYen,
                                                              std::uint32_t price);

struct BuyOutcome {
    std::string text;
    bool bought = false;
    // Status 1: a yes/no question whose yes opens the jewel list.
    bool asksForJewels = false;
    bool reloadsStatus = false;
    bool raisesError = false;
};
// The reaction to the reply of a purchase with jewels or gold; goodName is the good's own name.
[[nodiscard]] BuyOutcome buyOutcome(const Message& reply, std::string_view goodName);

struct GachaPrice {
    bool inJewels = false; // else friend points
    std::uint32_t amount = 0;
};
// Type 1 (friend points) 200 or 2000, type 2 (jewels) 5 or 45, for 1 or 10 draws.
[[nodiscard]] std::optional<GachaPrice> gachaPrice(std::int32_t type, std::int32_t count);
// "フレンドptが足りません" or "ジュエルが足りません" when the balance does not cover the price.
[[nodiscard]] std::optional<std::string_view> gachaRefusal(const GachaPrice& price,
                                                           std::uint32_t friendPoints, std::uint32_t jewels);
// The highest rarity among the first count draws (0 when there are none).
[[nodiscard]] std::int32_t drawRarity(const List<CmddCardGacha>& cards, std::int32_t count);
[[nodiscard]] std::int32_t drawRarity(const List<CmddCosGacha>& costumes, std::int32_t count);

// The gacha button's animation: the kind's name followed by the number of `animation`; the
// advert's: followed by the number zero-padded to 3 digits. Nullopt when it is not a number.
[[nodiscard]] std::optional<std::string> gachaButtonAnimation(std::string_view kindName,
                                                              const std::optional<std::string>& animation);
[[nodiscard]] std::optional<std::string> gachaAdvertAnimation(std::string_view kindName,
                                                              const std::optional<std::string>& animation);

inline constexpr std::uint32_t OWN_NUM_HIDDEN = 999999;
// "所持数 {0}個", or nullopt for the hidden count.
[[nodiscard]] std::optional<std::string> ownedCountText(std::uint32_t ownNum);

struct CategoryButton {
    bool enabled = false;
    bool saleMark = false;
    bool operator==(const CategoryButton&) const = default;
};
// Enabled when isOpen is 1; a sale mark only on an enabled button with isSale 1.
[[nodiscard]] CategoryButton categoryButton(const CmddShopCategory& category);

} // namespace vesk::data
