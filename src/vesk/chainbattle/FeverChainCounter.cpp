/*
 * Keeps a running sum per colour in six slots; the colour's id, which must be 1 to 6, less 1 picks
 * the slot.
 */
#include "vesk/chainbattle/FeverChainCounter.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"

namespace vesk::chainbattle {

std::int32_t FeverChainCounter::add(const ColorSphereType& colour, std::int32_t length)
{
    return sums_[static_cast<std::size_t>(colour.id() - 1)] += length;
}

std::int32_t FeverChainCounter::getCount(const ColorSphereType& colour) const
{
    return sums_[static_cast<std::size_t>(colour.id() - 1)];
}

} // namespace vesk::chainbattle
