#pragma once
// A party member's cut-in at combo 3, 6 or 10 of its colour, with the member's voice line 2, 3
// or 4. It plays once, leaves and disposes itself, then calls its completion.

#include "vesk/chainbattle/util/BattleWidget.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vesk::chainbattle {

class ChainBattleCharacterBean;

class CutInCombo : public BattleWidget {
public:
    // "KezCutIn" to "MevCutIn" for character ids 1 to 6; none for any other id.
    [[nodiscard]] static std::optional<std::string> getCutInBaseLinkageName(std::int32_t charId);
    // Builds the cut-in and plays the voice; null (and no voice) for a character without a
    // cut-in or a combo other than 3, 6 and 10.
    [[nodiscard]] static std::shared_ptr<CutInCombo>
    create(Bundle bundle, const ChainBattleCharacterBean& member, std::int32_t combo);
    using BattleWidget::BattleWidget;

    void play(Completion cb);
};

} // namespace vesk::chainbattle
