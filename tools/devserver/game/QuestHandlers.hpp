#pragma once
// Handlers of the quest screen: the areas open to the player, an area's quests, the banners by
// position and the record of a banner tap.

namespace vesk::devserver {

class BannerBoard;
class GameService;
struct GameData;

void registerQuestHandlers(GameService& game, const GameData& data, const BannerBoard& banners);

} // namespace vesk::devserver
