#pragma once
// Handlers of the home screen's entry commands, each for the asking player alone: her login
// bonuses (180010), each card stamped at most once a server day with its present put into her box;
// her mails (111000); her leader (81200) and the leader's home voices (110510); what is new
// (110110); and the pop-ups waiting for her (110810), answered and cleared at once.

namespace vesk::devserver {

class GameService;
class HomeStore;
class ModelStore;
class PartyStore;
struct GameData;

void registerHomeHandlers(GameService& game, HomeStore& home, ModelStore& model, PartyStore& party,
                          const GameData& data);

} // namespace vesk::devserver
