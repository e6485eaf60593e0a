#pragma once
// Rarities, carried by `rarity` of costume, card, gacha, reward and still records; higher is rarer.

#include <cstdint>
#include <string_view>

namespace vesk::data {

enum class Rarity : std::int32_t { NORMAL = 1, HIGH_NORMAL = 2, RARE = 3, HIGH_RARE = 4, SUPER_RARE = 5 };

// "N", "HN", "R", "HR", "SR"; empty for any other value.
[[nodiscard]] std::string_view rarityShortName(std::int64_t rarity);

} // namespace vesk::data
