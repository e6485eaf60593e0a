#pragma once
// The state a new player begins with: the six characters at level 1, a full stamina and a few
// coins, bound to a device.

#include "devserver/game/PlayerStore.hpp"

namespace vesk::devserver {

[[nodiscard]] PlayerRow starterPlayer(const std::string& uiid, std::int64_t nowMs);

} // namespace vesk::devserver
