/*
 * Maps a relation number to the message that refuses a new friend request, or to nothing.
 */
#include "vesk/data/enumerate/FriendStatus.hpp"

namespace vesk::data {

std::optional<std::string_view> friendRequestRefusal(std::int64_t friendStatus)
{
    switch (friendStatus) {
    case static_cast<std::int64_t>(FriendStatus::FRIEND):
        return "既にフレンドになっています";
    case static_cast<std::int64_t>(FriendStatus::INVITE_FROM_TO):
    case static_cast<std::int64_t>(FriendStatus::INVITE_EACH):
        return "フレンド申請済です";
    // Also reached by 0, 3, 4 and numbers outside the enum.
    default:
        return std::nullopt;
    }
}

} // namespace vesk::data
