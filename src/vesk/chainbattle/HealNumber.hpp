#pragma once
// The hit points restored by a tapped heal sphere, on up to four places filled from the top
// place down, played once.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class HealNumber : public BattleWidget {
public:
    static constexpr std::int32_t CAP = 9999;

    // Starts at once; leaves and disposes itself at the end of "total".
    [[nodiscard]] static std::shared_ptr<HealNumber> create(Bundle bundle, std::int32_t points);
    using BattleWidget::BattleWidget;
};

} // namespace vesk::chainbattle
