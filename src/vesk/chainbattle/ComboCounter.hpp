#pragma once
// The clears of each sphere colour within the current puzzle turn; a clear's count is its combo.

#include <array>
#include <cstdint>

namespace vesk::chainbattle {

class ColorSphereType;

class ComboCounter {
public:
    // Adds one to the colour's count and returns the new count.
    std::int32_t increment(const ColorSphereType& colour);
    [[nodiscard]] std::int32_t getCount(const ColorSphereType& colour) const;
    void reset() { counts_.fill(0); }

private:
    std::array<std::int32_t, 6> counts_{};
};

} // namespace vesk::chainbattle
