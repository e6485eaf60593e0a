#pragma once
// Handlers of the quest screen: the areas open to the player, an area's quests, the banners by
// position, the record of a banner tap and the players offered as assist.

namespace vesk::devserver {

class BannerBoard;
class GameService;
class PartyStore;
struct CharacterData;
struct GameData;

void registerQuestHandlers(GameService& game, const GameData& data, const BannerBoard& banners,
                           PartyStore& party, const CharacterData& characters);

} // namespace vesk::devserver
