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
    if (value == value_ || disposed()) {
        return;
    }
    value_ = value;
    const auto end = std::to_chars(std::begin(text_), std::end(text_), value).ptr;
    const auto count = static_cast<std::size_t>(end - std::begin(text_));
    while (digits_.size() < count) {
        auto clip = BattleClips::create(*bundle_, LINKAGE);
        clip->setX(DIGIT_SPACING * static_cast<float>(digits_.size()));
        digits_.push_back(std::move(clip));
    }
    // Unused clips leave the row, so that its width is that of the digits shown; they are kept.
    for (std::size_t k = 0; k < digits_.size(); ++k) {
        engine::MovieClip& digit = *digits_[k];
        const bool shown = digit.parentRaw() == this;
        if (k < count) {
            if (!shown) {
                addChild(digits_[k]);
            }
            digit.gotoAndStop(BattleClips::numberLabel(text_[k] - '0'));
        } else if (shown) {
            removeChild(digit);
        }
    }
}

void NormalNumber::dispose()
{
    DisplayObjectContainer::dispose();
    digits_.clear();
    bundle_.reset();
}

} // namespace vesk::chainbattle
