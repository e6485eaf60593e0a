#pragma once
// Handlers of a running quest: the end of a run (80310), checked against the run the server
// opened for the player.

namespace vesk::devserver {

class GameService;
class QuestStore;

void registerQuestRunHandlers(GameService& game, QuestStore& runs);

} // namespace vesk::devserver
