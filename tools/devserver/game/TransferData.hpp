#pragma once
// The data a transfer code carries between devices: what a device may send with 10500, and the
// reply of 10210 with the player's login record added.

#include "devserver/game/PlayerStore.hpp"

#include <optional>
#include <string>

namespace vesk::devserver {

inline constexpr std::size_t TRANSFER_DATA_MOST_BYTES = 16 * 1024;

// At most 16 KiB of JSON: an object with at most "tutorialFlags" (text keys, each true) and
// "setting" (only "bgmVolume", "seVolume" and "voiceVolume", each a number from 0 to 1). Answers
// its compact JSON text, or nullopt for anything else.
[[nodiscard]] std::optional<std::string> acceptTransferData(const std::optional<std::string>& text);
// The stored data with "loginData" {"playerId", "givenName", "signUpDate"} of the player.
[[nodiscard]] std::string transferReplyData(const std::string& stored, const PlayerRow& player);

} // namespace vesk::devserver
