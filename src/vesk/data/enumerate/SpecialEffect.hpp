#pragma once
// Assist effects of a costume in quests, carried by `assistEffects` of CmddCostume.

#include <cstdint>

namespace vesk::data {

enum class SpecialEffect : std::int32_t {
    TIME_PLUS = 1,
    GOLD_BONUS = 2,
    EXP_UP = 3,
    SPHERE_SUPPORT_UP = 4,
    ITEM_DROP_UP = 5,
};

} // namespace vesk::data
