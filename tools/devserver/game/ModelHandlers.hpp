#pragma once
// Handlers of the stamina recovery (by item and by jewels) and the still lists.

namespace vesk::devserver {

class GameService;
class ModelStore;
struct GameData;

// Both must outlive the game service.
void registerModelHandlers(GameService& game, ModelStore& store, const GameData& data);

} // namespace vesk::devserver
