#pragma once
// The state a new player begins with: the six characters at level 1, a full stamina, a few
// coins and the game data's starter items, bound to a device.

#include "devserver/game/PlayerStore.hpp"

namespace vesk::devserver {

// `items`: the game data's starter items, item id to count.
[[nodiscard]] PlayerRow starterPlayer(const std::string& uiid, std::int64_t nowMs,
                                      const std::map<std::int64_t, std::int64_t>& items = {});

} // namespace vesk::devserver
