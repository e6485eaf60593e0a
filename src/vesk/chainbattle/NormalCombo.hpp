#pragma once
// The combo pop-up at the end of a chain: the combo number (up to 99) on a splash in the chain's
// colour, played once.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class ColorSphereType;

class NormalCombo : public BattleWidget {
public:
    static constexpr std::int32_t CAP = 99;

    NormalCombo(Bundle bundle, const ColorSphereType& colour, std::int32_t combo);
    // Builds the clip and plays it; leaves and disposes itself at the end of "total".
    void start();

private:
    const ColorSphereType* colour_;
    std::int32_t combo_;
};

} // namespace vesk::chainbattle
