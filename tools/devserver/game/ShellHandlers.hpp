#pragma once
// Handlers of the first screens: the marquee list and the end of the tutorials.

namespace vesk::devserver {

class GameService;
struct GameData;

void registerShellHandlers(GameService& game, const GameData& data);

} // namespace vesk::devserver
