#pragma once
// The spheres of each colour cleared by taps during the current fever.

#include <array>
#include <cstdint>

namespace vesk::chainbattle {

class ColorSphereType;

class FeverChainCounter {
public:
    // Adds a tap's cleared spheres to the colour's sum and returns the new sum.
    std::int32_t add(const ColorSphereType& colour, std::int32_t length);
    [[nodiscard]] std::int32_t getCount(const ColorSphereType& colour) const;
    void reset() { sums_.fill(0); }

private:
    std::array<std::int32_t, 6> sums_{};
};

} // namespace vesk::chainbattle
