/*
 * Gives the label and the unit for a price type, with a fallback for unknown numbers.
 */
#include "vesk/data/enumerate/ShopPriceType.hpp"

namespace vesk::data {

std::string_view priceTypeLabel(std::int64_t priceType)
{
    switch (priceType) {
    case 1:
        return "金額";
    case 2:
        return "ジュエル";
    case 3:
        return "ゴールド";
    default:
        return "不明";
    }
}

std::string_view priceTypeUnit(std::int64_t priceType)
{
    switch (priceType) {
    case 1:
        return "円";
    case 3:
        return "G";
    // Type 2 lands here as well, sharing the fallback unit.
    default:
        return "個";
    }
}

} // namespace vesk::data
