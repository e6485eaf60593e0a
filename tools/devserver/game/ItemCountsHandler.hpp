#pragma once
// The handler of the owned-item counts (81300): one record per requested id, in request order.

namespace vesk::devserver {

class GameService;
class ModelStore;
struct GameData;

// Both must outlive the game service.
void registerItemCountsHandler(GameService& game, ModelStore& store, const GameData& data);

} // namespace vesk::devserver
