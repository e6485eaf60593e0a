#pragma once
// One member of a battle's party: its character, attack and the damage it dealt in the current
// puzzle turn, which the side-view scene replays.

#include "vesk/data/Messages.hpp"

#include <cstdint>

namespace vesk::chainbattle {

class ColorSphereType;

class ChainBattleCharacterBean {
public:
    explicit ChainBattleCharacterBean(const data::CmddChainBattleCharacter& character);

    // The sphere colour of the character id; null for an id outside 1 to 6.
    [[nodiscard]] const ColorSphereType* color() const;

    bool isLeader = false;
    // The assist player's character (a friend or not): cached under 100, never cuts in.
    bool isAssist = false;
    std::int32_t id = 0;
    std::int32_t charId = 0;
    data::Object voiceMap;
    std::int32_t atk = 0;
    std::int32_t currentTurnDamage = 0;
};

} // namespace vesk::chainbattle
