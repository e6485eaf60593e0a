#pragma once
// Handlers of a running battle: the continue after a lost battle (81310), which spends one Jewel
// of a player with an open quest run.

namespace vesk::devserver {

class Database;
class GameService;

void registerBattleHandlers(GameService& game, Database& db);

} // namespace vesk::devserver
