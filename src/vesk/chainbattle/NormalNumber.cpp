/*
 * Turns a number into decimal text and maps its characters onto a row of digit clips that grows on
 * demand and never shrinks before disposal. setValue records how many clips are in use, and
 * localBounds measures just those. Going from 7 to 120 adds two clips; going back to 7 hides them
 * again.
 */
#include "vesk/chainbattle/NormalNumber.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

#include <algorithm>
#include <charconv>

namespace vesk::chainbattle {

NormalNumber::NormalNumber(std::shared_ptr<const engine::TimelineBundle> bundle) : bundle_(std::move(bundle))
{
}

std::shared_ptr<NormalNumber> NormalNumber::create(std::shared_ptr<const engine::TimelineBundle> bundle,
                                                   std::int32_t value)
{
    auto number = std::make_shared<NormalNumber>(std::move(bundle));
    number->setValue(value);
    return number;
}

void NormalNumber::setValue(std::int32_t value)
{
    value = std::max(value, 0);
    // value_ starts at -1, which no clamped value equals, so a first call with 0 still builds a
    // digit.
    if (value == value_ || disposed()) {
        return;
    }
    value_ = value;
    // to_chars writes no terminator, so the length comes from the end pointer; the largest value,
    // 2147483647, needs 10 of the 12 characters.
    const auto end = std::to_chars(std::begin(text_), std::end(text_), value).ptr;
    const auto count = static_cast<std::size_t>(end - std::begin(text_));
    while (digits_.size() < count) {
        auto clip = BattleClips::create(*bundle_, LINKAGE);
        // The size before the push is the new clip's index: the third clip lands at x = 40.
        clip->setX(DIGIT_SPACING * static_cast<float>(digits_.size()));
        addChild(clip);
        digits_.push_back(std::move(clip));
    }
    // Hiding keeps the unused clips out of the drawing and the bounds without taking them off the
    // row, which would cost a broadcast on every change of length.
    for (std::size_t k = 0; k < digits_.size(); ++k) {
        engine::MovieClip& digit = *digits_[k];
        digit.setVisible(k < count);
        if (k < count) {
            digit.gotoAndStop(BattleClips::numberLabel(text_[k] - '0'));
        }
    }
    shown_ = count;
}

engine::Rectangle NormalNumber::localBounds() const
{
    engine::Rectangle all;
    for (std::size_t k = 0; k < shown_; ++k) {
        const engine::Rectangle digit = digits_[k]->bounds();
        // The first digit replaces the empty rectangle instead of being united with it.
        all = k == 0 ? digit : all.united(digit);
    }
    return all;
}

void NormalNumber::dispose()
{
    DisplayObjectContainer::dispose();
    digits_.clear();
    shown_ = 0;
    bundle_.reset();
}

} // namespace vesk::chainbattle
