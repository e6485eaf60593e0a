#pragma once
// Handlers of a running quest: the end of a run (80310), checked against the run the server
// opened for the player; a won run grants what its start promised, once, and leaves its friend
// points for the home's next pop-ups.

namespace vesk::devserver {

class GameService;
class HomeStore;
class ModelStore;
class QuestStore;
class StoryStore;
struct GameData;

void registerQuestRunHandlers(GameService& game, QuestStore& runs, ModelStore& model, StoryStore& stories,
                              HomeStore& home, const GameData& data);

} // namespace vesk::devserver
