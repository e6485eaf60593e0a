#pragma once
// The relation to another player, carried by `friendStatus` of CmddFriend.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vesk::data {

enum class FriendStatus : std::int32_t {
    NO_FRIEND = 0,
    FRIEND = 1,
    INVITE_FROM_TO = 2,
    INVITE_TO_FROM = 3,
    BLOCKING = 4,
    INVITE_EACH = 5,
};

// Why a new friend request is refused: "既にフレンドになっています" for friends, "フレンド申請済です"
// for a pending request of the player (2 and 5); nullopt when a request may be sent.
[[nodiscard]] std::optional<std::string_view> friendRequestRefusal(std::int64_t friendStatus);

} // namespace vesk::data
