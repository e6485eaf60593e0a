#pragma once
// Handlers of player info, user status, the character list and a character's detail.

namespace vesk::devserver {

class GameService;

void registerPlayerHandlers(GameService& game);

} // namespace vesk::devserver
