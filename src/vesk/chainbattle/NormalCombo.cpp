/*
 * Stores a capped combo number and a colour, and builds nothing until start picks the clip that
 * fits the number.
 */
#include "vesk/chainbattle/NormalCombo.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/util/BattleClips.hpp"
#include "vesk/chainbattle/util/DigitPlaces.hpp"

#include "engine/timeline/MovieClip.hpp"

namespace vesk::chainbattle {

// The colour is kept by address, so it must still exist when start reads its name.
NormalCombo::NormalCombo(Bundle bundle, const ColorSphereType& colour, std::int32_t combo)
    : BattleWidget(std::move(bundle)), colour_(&colour), combo_(DigitPlaces::capped(combo, CAP))
{
}

void NormalCombo::start()
{
    // 9 takes the one-place clip, 10 the two-place one.
    const bool twoPlaces = combo_ >= 10;
    engine::MovieClip& clip = buildClip(twoPlaces ? "ComboNumber2" : "ComboNumber");
    DigitPlaces(clip, twoPlaces ? 2 : 1).showZeroPadded(combo_);
    BattleClips::child(clip, "blood_mc")->gotoAndStop(colour_->name());
    playOneShot("total");
}

} // namespace vesk::chainbattle
