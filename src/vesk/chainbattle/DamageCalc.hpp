#pragma once
// The chain battle's damage formula: (chain × combo × resist × atk + feverChain) × (1 + itemAtk)
// × 0.5, in real arithmetic, with the fraction dropped.

#include <cstdint>

namespace vesk::chainbattle {

class DamageCalc {
public:
    static constexpr double FACTOR = 0.5;

    DamageCalc() = delete;

    // Saturates to the 32-bit range before dropping the fraction; a result that is not a number
    // gives 0.
    [[nodiscard]] static std::int32_t getDamage(std::int32_t atk, std::int32_t chain, std::int32_t combo,
                                                double resist, std::int32_t feverChain, double itemAtk);
};

} // namespace vesk::chainbattle
