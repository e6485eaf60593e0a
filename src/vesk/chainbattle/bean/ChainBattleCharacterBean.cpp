/*
 * Copies a member out of its battle record with no damage dealt yet. The colour is looked up from
 * charId, not id, on each call rather than stored.
 */
#include "vesk/chainbattle/bean/ChainBattleCharacterBean.hpp"

#include "vesk/chainbattle/enum/ColorSphereType.hpp"

namespace vesk::chainbattle {

ChainBattleCharacterBean::ChainBattleCharacterBean(const data::CmddChainBattleCharacter& character)
    : isLeader(character.isLeader), isAssist(character.isAssist), id(character.id), charId(character.charId),
      voiceMap(character.voiceMap), atk(character.atk)
{
}

const ColorSphereType* ChainBattleCharacterBean::color() const
{
    return ColorSphereType::fromId(charId);
}

} // namespace vesk::chainbattle
