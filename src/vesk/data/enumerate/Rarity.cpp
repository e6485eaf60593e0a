/*
 * Turns a rarity number into its short name by index, so 5 reads NAMES[4], SR.
 */
#include "vesk/data/enumerate/Rarity.hpp"

#include <array>

namespace vesk::data {

std::string_view rarityShortName(std::int64_t rarity)
{
    static constexpr std::array<std::string_view, 5> NAMES{"N", "HN", "R", "HR", "SR"};
    return rarity >= 1 && rarity <= 5 ? NAMES[static_cast<std::size_t>(rarity - 1)] : std::string_view{};
}

} // namespace vesk::data
