/*
 * Covers who may receive a friend request and how reply codes turn into texts. Offer and accept
 * replies yield an outcome that pairs a text with a flag for offering a slot purchase; extending
 * and cancelling give just a text. Status 1 gets the closest look, since its meaning depends on
 * the action.
 */
#include "vesk/data/rules/FriendRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

TEST(FriendRulesTest, WhoMayBeAsked)
{
    CmddFriend other;
    other.userId = 200;
    struct Case {
        std::uint32_t status;
        std::optional<std::string_view> refusal;
    };
    for (const Case c :
         {Case{0, std::nullopt}, Case{1, "既にフレンドになっています"}, Case{2, "フレンド申請済です"},
          Case{3, std::nullopt}, Case{4, std::nullopt}, Case{5, "フレンド申請済です"}}) {
        other.friendStatus = c.status;
        EXPECT_EQ(friendRequestRefusal(other, 100), c.refusal) << c.status;
    }
    // The loop leaves status 5 behind; resetting it means the refusal below can come from the
    // matching user ids alone.
    other.friendStatus = 0;
    EXPECT_EQ(friendRequestRefusal(other, 200), "自分自身に申請はできません");
}

TEST(FriendRulesTest, ReplyTables)
{
    CmdOfferFriendResp offer;
    // Status 1 is left out because its text includes a price and it sets the purchase flag.
    const std::pair<std::uint32_t, std::string_view> offers[] = {
        {0, "フレンド申請しました"},
        {2, "相手のフレンド数が上限に達した為、\nフレンド申請が出来ませんでした"},
        {3, "既に申請済の相手です"},
        {4, "フレンド申請に失敗しました"}};
    for (const auto& [status, text] : offers) {
        offer.status = status;
        EXPECT_EQ(offerFriendOutcome(offer).text, text);
        EXPECT_FALSE(offerFriendOutcome(offer).offersSlotPurchase);
    }
    offer.status = 1;
    // The price ends the message after three full-width spaces.
    offer.requireJewel = 1;
    EXPECT_EQ(offerFriendOutcome(offer).text,
              "フレンド枠がいっぱいです。\nフレンド枠を購入しますか？\n\n必要ジュエル数\u3000\u3000\u30001");
    EXPECT_TRUE(offerFriendOutcome(offer).offersSlotPurchase);

    CmdAcceptFriendResp accept;
    EXPECT_EQ(acceptFriendOutcome(accept, true).text, "フレンド申請を承認しました");
    // The second argument tells approval from rejection and selects the wording.
    EXPECT_EQ(acceptFriendOutcome(accept, false).text, "フレンド申請を拒否しました");
    accept.status = 1;
    EXPECT_TRUE(acceptFriendOutcome(accept, true).offersSlotPurchase);
    // Rejecting needs no free slot, so the same status 1 is a plain failure here.
    EXPECT_EQ(acceptFriendOutcome(accept, false).text, "フレンド申請の拒否に失敗しました");
    accept.status = 5;
    EXPECT_EQ(acceptFriendOutcome(accept, true).text, "フレンド申請の承認に失敗しました");

    EXPECT_EQ(extendFriendText(0), "フレンド枠を購入しました。");
    EXPECT_EQ(extendFriendText(1), "ジュエルが不足しています。");
    EXPECT_EQ(extendFriendText(2), "これ以上フレンド枠を購入できません。");
    // Codes without their own text, negative ones included, get the general failure message.
    EXPECT_EQ(extendFriendText(-1), "フレンド枠を購入できませんでした。");
    EXPECT_EQ(cancelFriendText(0), "解除しました");
    EXPECT_EQ(cancelFriendText(1), "解除に失敗しました");
}

} // namespace
} // namespace vesk::data
