#pragma once
// Handlers of the friend requests: a request to another player (150500), answered with whose
// friend slots are full or whether it was sent already, and otherwise recorded.

namespace vesk::devserver {

class FriendStore;
class GameService;
class PartyStore;

void registerFriendHandlers(GameService& game, FriendStore& friends, PartyStore& party);

} // namespace vesk::devserver
