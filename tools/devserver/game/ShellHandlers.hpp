#pragma once
// Handlers of the first screens: the marquee list, the start of a story and the end of the
// tutorials.

namespace vesk::devserver {

class GameService;
class ModelStore;
struct GameData;

void registerShellHandlers(GameService& game, ModelStore& store, const GameData& data);

} // namespace vesk::devserver
