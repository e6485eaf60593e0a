/*
 * Defines the shared timer constants and finds them by id.
 */
#include "vesk/chainbattle/enum/ChainBattleTimerType.hpp"

#include <array>

namespace vesk::chainbattle {

const ChainBattleTimerType ChainBattleTimerType::Base{1, "base"};
const ChainBattleTimerType ChainBattleTimerType::Limit{2, "limit"};
const ChainBattleTimerType ChainBattleTimerType::Fever{3, "fever"};
const ChainBattleTimerType ChainBattleTimerType::Point{4, "point"};

const ChainBattleTimerType* ChainBattleTimerType::fromId(int id)
{
    // Slot id - 1 must hold the type with that id, so a new type needs its entry in id order and a
    // higher NUM_TYPES.
    static const std::array<const ChainBattleTimerType*, NUM_TYPES> BY_ID{&Base, &Limit, &Fever, &Point};
    return id >= 1 && id <= NUM_TYPES ? BY_ID[static_cast<std::size_t>(id - 1)] : nullptr;
}

} // namespace vesk::chainbattle
