#pragma once
// Handlers of game start, player info, user status and the character list.

namespace vesk::devserver {

class GameService;

void registerPlayerHandlers(GameService& game);

} // namespace vesk::devserver
