/*
 * Builds the row of a new player in memory from fixed values, the device id, the time and the
 * given items; saving it is left to the caller.
 */
#include "devserver/game/StarterPlayer.hpp"

namespace vesk::devserver {

PlayerRow starterPlayer(const std::string& uiid, std::int64_t nowMs,
                        const std::map<std::int64_t, std::int64_t>& items)
{
    PlayerRow player;
    player.uiid = uiid;
    player.platform = 1;
    player.name = "Guest";
    player.nickname = "ゲスト";
    player.givenName = "Guest";
    player.golds = 1000;
    player.jewels = 50;
    player.stamina = 20;
    player.maxStamina = 20;
    player.staminaAtMs = nowMs;
    player.createdMs = nowMs;
    const char* names[] = {"Kei", "Renji", "Yu", "Ayumu", "Hinata", "Rihito"};
    // The bound must match the number of names, which are indexed by id - 1.
    for (std::int64_t id = 1; id <= 6; ++id) {
        CharacterRow c;
        c.characterId = id;
        c.name = names[id - 1];
        c.hp = 150;
        c.atk = 30;
        c.cost = 4;
        // Colors run from 1 to 5 and wrap, so character 6 gets color 1 again.
        c.color = (id - 1) % 5 + 1;
        player.characters.push_back(c);
    }
    player.items = items;
    return player;
}

} // namespace vesk::devserver
