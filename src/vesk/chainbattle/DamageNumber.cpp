/*
 * Shows a capped damage value as rolling digits that settle on the real number. A frame listener
 * rolls new values until "in" ends; then the value itself is shown and "out" plays.
 */
#include "vesk/chainbattle/DamageNumber.hpp"

#include "vesk/chainbattle/util/BattleClips.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

DamageNumber::DamageNumber(Bundle bundle, std::int32_t value, const utils::GameUtil::RandomSource& random)
    : BattleWidget(std::move(bundle)), value_(DigitPlaces::capped(value, CAP)), random_(random)
{
}

std::shared_ptr<DamageNumber> DamageNumber::create(Bundle bundle, bool critical, std::int32_t value,
                                                   const utils::GameUtil::RandomSource& random)
{
    auto widget = std::make_shared<DamageNumber>(std::move(bundle), value, random);
    widget->start(critical);
    return widget;
}

void DamageNumber::start(bool critical)
{
    engine::MovieClip& clip = buildClip(critical ? "DamageCritical" : "DamageNormal");
    places_.emplace(clip, 4);
    // Rolled once here so that digits are set before the first frame event.
    roll();
    listeners_.add(addEventListener(ENTER_FRAME, [this](engine::Event&) { roll(); }));
    BattleClips::playOnce(clip, "in", [this] {
        // The roll must stop before the final value is shown, or the next frame would overwrite
        // it.
        listeners_.clear();
        show(value_);
        playOneShot("out");
    });
}

void DamageNumber::roll()
{
    // The cast drops the fraction: a random 0.25 with a value of 150 gives 37.
    show(static_cast<std::int32_t>(random_() * value_));
}

void DamageNumber::show(std::int32_t value)
{
    shown_ = value;
    if (places_) {
        places_->showLeading(value);
    }
}

void DamageNumber::dispose()
{
    // With the places gone, a late show only records its number and touches no digits.
    places_.reset();
    BattleWidget::dispose();
}

} // namespace vesk::chainbattle
