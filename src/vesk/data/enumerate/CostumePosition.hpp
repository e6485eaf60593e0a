#pragma once
// Where a costume is worn, carried by `position` of CmddCostume; 9 is a top-and-bottom set.

#include <cstdint>

namespace vesk::data {

enum class CostumePosition : std::int32_t {
    UP = 1,
    UNDER = 2,
    HEAD = 3,
    FACE = 4,
    GLASSES = 5,
    PIERCE = 6,
    MOUTH = 7,
    ARM = 8,
    UP_UNDER_PAIR = 9,
};

} // namespace vesk::data
