#pragma once
// What a shop good is paid in, carried by `priceType` of CmddShopItem.

#include <cstdint>
#include <string_view>

namespace vesk::data {

enum class ShopPriceType : std::int32_t { REAL_MONEY = 1, JEWEL = 2, GOLD = 3 };

// The purchase confirmation's price label: "金額", "ジュエル", "ゴールド"; "不明" otherwise.
[[nodiscard]] std::string_view priceTypeLabel(std::int64_t priceType);
// Its unit: "円", "個", "G"; "個" otherwise.
[[nodiscard]] std::string_view priceTypeUnit(std::int64_t priceType);

} // namespace vesk::data
