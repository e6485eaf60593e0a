#pragma once
// Handlers of the account requests: game start (10000), sign-up (10110), and issuing (10500) and
// using (10210) transfer codes. No code, device id or transfer data is ever logged.

namespace vesk::devserver {

class GameService;
class TransferCodeStore;
struct GameData;

// The store and the game data must outlive the game service.
void registerAccountHandlers(GameService& game, TransferCodeStore& codes, const GameData& data);

} // namespace vesk::devserver
