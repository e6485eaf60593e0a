/*
 * Decides whether a friend request may be sent and turns the status of friend replies into texts.
 * Offer and accept replies yield an outcome with a purchase flag, since status 1 asks a question
 * instead of just reporting; the other replies need text alone. Unlisted statuses fall through to
 * a failure text.
 */
#include "vesk/data/rules/FriendRules.hpp"

#include "vesk/data/detail/Text.hpp"
#include "vesk/data/enumerate/FriendStatus.hpp"

namespace vesk::data {
namespace {

constexpr std::string_view OTHER_FULL = "相手のフレンド数が上限に達した為、\nフレンド申請が出来ませんでした";

// Shared by offering and accepting, and the one place that sets offersSlotPurchase. Outcomes built
// from a text alone keep it false.
FriendReplyOutcome slotPurchase(std::uint32_t requireJewel)
{
    return {
        detail::fill(
            "フレンド枠がいっぱいです。\nフレンド枠を購入しますか？\n\n必要ジュエル数\u3000\u3000\u3000{0}",
            {std::to_string(requireJewel)}),
        true};
}

} // namespace

std::optional<std::string_view> friendRequestRefusal(const CmddFriend& other, double ownPlayerId)
{
    // The own id is tested first, so that text wins over whatever the friend status would give.
    if (other.userId == ownPlayerId) {
        return "自分自身に申請はできません";
    }
    return friendRequestRefusal(other.friendStatus);
}

FriendReplyOutcome offerFriendOutcome(const CmdOfferFriendResp& reply)
{
    switch (reply.status) {
    case 0:
        return {"フレンド申請しました"};
    case 1:
        return slotPurchase(reply.requireJewel);
    case 2:
        return {std::string(OTHER_FULL)};
    case 3:
        return {"既に申請済の相手です"};
    default:
        return {"フレンド申請に失敗しました"};
    }
}

FriendReplyOutcome acceptFriendOutcome(const CmdAcceptFriendResp& reply, bool accepting)
{
    // A rejection has just success or failure. Status 1 here gives the failure text and no
    // purchase offer, unlike the same status when accepting.
    if (!accepting) {
        return {reply.status == 0 ? "フレンド申請を拒否しました" : "フレンド申請の拒否に失敗しました"};
    }
    switch (reply.status) {
    case 0:
        return {"フレンド申請を承認しました"};
    case 1:
        return slotPurchase(reply.requireJewel);
    case 2:
        return {std::string(OTHER_FULL)};
    default:
        return {"フレンド申請の承認に失敗しました"};
    }
}

std::string_view extendFriendText(std::int32_t status)
{
    switch (status) {
    case 0:
        return "フレンド枠を購入しました。";
    case 1:
        return "ジュエルが不足しています。";
    case 2:
        return "これ以上フレンド枠を購入できません。";
    default:
        return "フレンド枠を購入できませんでした。";
    }
}

std::string_view cancelFriendText(std::uint32_t status)
{
    return status == 0 ? "解除しました" : "解除に失敗しました";
}

} // namespace vesk::data
