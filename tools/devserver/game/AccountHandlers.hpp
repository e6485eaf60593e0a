#pragma once
// Handlers of the account requests: game start (10000) and sign-up (10110).

namespace vesk::devserver {

class GameService;

void registerAccountHandlers(GameService& game);

} // namespace vesk::devserver
