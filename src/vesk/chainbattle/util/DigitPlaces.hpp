#pragma once
// The digit places of a battle clip: child clips "digit1_mc" (units), "digit2_mc" (tens) and so
// on, each stopped at "number" and its digit. Found once and kept, so that a redraw on every frame
// makes nothing new and moves only the places whose digit changed.

#include <cstdint>
#include <memory>
#include <vector>

namespace vesk::engine {
class MovieClip;
} // namespace vesk::engine

namespace vesk::chainbattle {

class DigitPlaces {
public:
    // Throws Error "Unknown clip: " naming the first missing place.
    DigitPlaces(const engine::MovieClip& clip, int count);

    // The value cut to 0 .. max: server numbers below 0 show 0.
    [[nodiscard]] static std::int32_t capped(std::int64_t value, std::int32_t max);
    // Decimal digits of a value of 0 or more (1 for 0).
    [[nodiscard]] static int digitCount(std::int32_t value);

    // Every place shows its digit, the higher ones 0: 7 on two places reads 07.
    void showZeroPadded(std::int32_t value);
    // Places 1 to n show the n digits and the higher places are hidden; returns n.
    int showLeading(std::int32_t value);
    // Places 1 to count - n are hidden; from place count - n + 1 upward the places take the units,
    // the tens and so on.
    void showFromTop(std::int32_t value);

    // One place, 1-based.
    void show(int place, int digit);
    void setVisible(int place, bool visible);
    [[nodiscard]] int count() const { return static_cast<int>(places_.size()); }
    [[nodiscard]] const std::shared_ptr<engine::MovieClip>& place(int place) const;

private:
    std::vector<std::shared_ptr<engine::MovieClip>> places_;
    std::vector<int> shown_; // the digit each place shows, -1 before the first
};

} // namespace vesk::chainbattle
