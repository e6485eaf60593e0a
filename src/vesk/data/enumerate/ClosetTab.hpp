#pragma once
// The closet's costume lists, carried by `filter` of CmdGetCostume.

#include <cstdint>

namespace vesk::data {

enum class ClosetTab : std::int32_t { UP_UNDER_PAIR = 1, UP = 2, UNDER = 3, OTHER = 4 };

} // namespace vesk::data
