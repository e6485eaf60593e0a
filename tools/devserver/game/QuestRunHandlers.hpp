#pragma once
// Handlers of a running quest: the end of a run (80310), checked against the run the server
// opened for the player; a won run grants what its start promised, once.

namespace vesk::devserver {

class GameService;
class ModelStore;
class QuestStore;
class StoryStore;
struct GameData;

void registerQuestRunHandlers(GameService& game, QuestStore& runs, ModelStore& model, StoryStore& stories,
                              const GameData& data);

} // namespace vesk::devserver
