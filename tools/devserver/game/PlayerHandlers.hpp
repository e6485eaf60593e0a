#pragma once
// Handlers of player info, user status, the party's characters, a character's detail and a swap
// of two party members.

namespace vesk::devserver {

class GameService;
class PartyStore;
struct CharacterData;

void registerPlayerHandlers(GameService& game, PartyStore& party, const CharacterData& characters);

} // namespace vesk::devserver
