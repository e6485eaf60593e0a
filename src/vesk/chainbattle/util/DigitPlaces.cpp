/*
 * Splits a number into decimal digits and puts each on its own child clip, hiding the unused
 * places where the layout asks for it. All three layouts go through show, which compares against
 * the remembered digit before it moves a clip. Negative values are drawn as 0.
 */
#include "vesk/chainbattle/util/DigitPlaces.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

#include <algorithm>
#include <string>

namespace vesk::chainbattle {

DigitPlaces::DigitPlaces(const engine::MovieClip& clip, int count)
{
    for (int place = 1; place <= count; ++place) {
        places_.push_back(BattleClips::child(clip, "digit" + std::to_string(place) + "_mc"));
    }
    // No digit equals -1, so the first show of each place moves its clip.
    shown_.assign(places_.size(), -1);
}

std::int32_t DigitPlaces::capped(std::int64_t value, std::int32_t max)
{
    // The clamp runs in 64 bits before the cast: 5000000000 with a max of 9999 gives 9999 instead
    // of wrapping. `max` must not be negative.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, max));
}

int DigitPlaces::digitCount(std::int32_t value)
{
    int digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}

const std::shared_ptr<engine::MovieClip>& DigitPlaces::place(int place) const
{
    return places_.at(static_cast<std::size_t>(place - 1));
}

void DigitPlaces::show(int place, int digit)
{
    auto& shown = shown_.at(static_cast<std::size_t>(place - 1));
    if (shown != digit) {
        shown = digit;
        this->place(place)->gotoAndStop(BattleClips::numberLabel(digit));
    }
}

void DigitPlaces::setVisible(int place, bool visible)
{
    this->place(place)->setVisible(visible);
}

void DigitPlaces::showZeroPadded(std::int32_t value)
{
    value = std::max(value, 0);
    for (int place = 1; place <= count(); ++place, value /= 10) {
        // Digits beyond the last place are dropped: 123 on two places reads 23.
        show(place, value % 10);
    }
}

int DigitPlaces::showLeading(std::int32_t value)
{
    value = std::max(value, 0);
    const int digits = std::min(digitCount(value), count());
    for (int place = 1; place <= count(); ++place, value /= 10) {
        setVisible(place, place <= digits);
        if (place <= digits) {
            show(place, value % 10);
        }
    }
    return digits;
}

void DigitPlaces::showFromTop(std::int32_t value)
{
    value = std::max(value, 0);
    // For 42 on four places `first` is 3, so place 3 shows 2 and place 4 shows 4.
    const int first = count() - std::min(digitCount(value), count()) + 1;
    for (int place = 1; place <= count(); ++place) {
        setVisible(place, place >= first);
        if (place >= first) {
            show(place, value % 10);
            // Divided only at visible places, so the units land on `first`.
            value /= 10;
        }
    }
}

} // namespace vesk::chainbattle
