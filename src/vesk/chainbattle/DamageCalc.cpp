/*
 * Computes damage in double, then clamps and truncates: atk 100, chain 3, combo 2, resist 1,
 * feverChain 50 and itemAtk 0.5 give 487.5, so 487.
 */
#include "vesk/chainbattle/DamageCalc.hpp"

#include <cmath>
#include <limits>

namespace vesk::chainbattle {

std::int32_t DamageCalc::getDamage(std::int32_t atk, std::int32_t chain, std::int32_t combo, double resist,
                                   std::int32_t feverChain, double itemAtk)
{
    const double damage =
        (static_cast<double>(chain) * combo * resist * atk + feverChain) * (1 + itemAtk) * FACTOR;
    // Tested before the clamp, because fmax ignores a NaN and would return the lowest integer.
    if (std::isnan(damage)) {
        return 0;
    }
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::fmin(std::fmax(damage, lowest), highest)));
}

} // namespace vesk::chainbattle
