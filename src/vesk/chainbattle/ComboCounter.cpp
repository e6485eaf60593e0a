/*
 * Keeps one tally per sphere colour in six slots: id 1 uses slot 0 and id 6 slot 5, so ids must
 * stay within 1 to 6.
 */
#include "vesk/chainbattle/ComboCounter.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"

namespace vesk::chainbattle {

std::int32_t ComboCounter::increment(const ColorSphereType& colour)
{
    return ++counts_[static_cast<std::size_t>(colour.id() - 1)];
}

std::int32_t ComboCounter::getCount(const ColorSphereType& colour) const
{
    return counts_[static_cast<std::size_t>(colour.id() - 1)];
}

} // namespace vesk::chainbattle
