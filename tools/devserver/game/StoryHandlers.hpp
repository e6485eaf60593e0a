#pragma once
// Handlers of the stories over the game data's scenarios and each player's unlocks, reads and
// current run: the new marks of the categories, the chapter and character lists, the scenario
// rows, and a story's start and end. A refusal changes nothing.

namespace vesk::devserver {

class GameService;
class ModelStore;
class StoryStore;
struct GameData;

void registerStoryHandlers(GameService& game, ModelStore& model, StoryStore& stories, const GameData& data);

} // namespace vesk::devserver
