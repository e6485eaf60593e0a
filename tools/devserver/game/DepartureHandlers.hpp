#pragma once
// Handlers of the start of a quest: the help items on sale (80500) and the start itself (80210),
// which checks the quest, the assist she was offered, the items and her balances, then charges
// her and opens a run with the quest's battle data.

namespace vesk::devserver {

class Database;
class GameService;
class PartyStore;
class QuestStore;
struct GameData;

void registerDepartureHandlers(GameService& game, const GameData& data, QuestStore& runs, PartyStore& party,
                               Database& db);

} // namespace vesk::devserver
