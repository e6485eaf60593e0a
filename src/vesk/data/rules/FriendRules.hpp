#pragma once
// Rules of the friend messages: who may be asked, and the texts of the request replies.

#include "vesk/data/Messages.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::data {

// Why a friend request to this player is refused: the player's own id, an existing friendship
// or a pending request; nullopt when it may be sent.
[[nodiscard]] std::optional<std::string_view> friendRequestRefusal(const CmddFriend& other,
                                                                   double ownPlayerId);

struct FriendReplyOutcome {
    std::string text;
    // Status 1: the player's slots are full; the text asks whether to buy one.
    bool offersSlotPurchase = false;
};
[[nodiscard]] FriendReplyOutcome offerFriendOutcome(const CmdOfferFriendResp& reply);
[[nodiscard]] FriendReplyOutcome acceptFriendOutcome(const CmdAcceptFriendResp& reply, bool accepting);
[[nodiscard]] std::string_view extendFriendText(std::int32_t status);
[[nodiscard]] std::string_view cancelFriendText(std::uint32_t status);

} // namespace vesk::data
