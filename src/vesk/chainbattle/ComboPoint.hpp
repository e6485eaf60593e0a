#pragma once
// The damage points of a cleared chain, popped up over the attack gauge in the chain's colour:
// up to four places, centred on the digits shown, played once.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class ColorSphereType;

class ComboPoint : public BattleWidget {
public:
    static constexpr std::int32_t CAP = 9999;

    // Starts at once; leaves and disposes itself at the end of "total".
    [[nodiscard]] static std::shared_ptr<ComboPoint> create(Bundle bundle, const ColorSphereType& colour,
                                                            std::int32_t points);
    using BattleWidget::BattleWidget;

private:
    void start(const ColorSphereType& colour, std::int32_t points);
};

} // namespace vesk::chainbattle
