/*
 * Checks the shop rules: age limits on purchases, the outcome of a buy reply, gacha prices and
 * rarity, animation names, count texts and category buttons. Plain values or small message records
 * go in, and an empty optional mostly stands for no refusal or nothing to show. Several cases sit
 * right on a limit, so a change from "more than" to "at least" in a rule makes them fail.
 */
#include "vesk/data/rules/ShopRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

TEST(ShopRulesTest, AgeLimit)
{
    struct Case {
        std::uint32_t ageStatus, useYen, price;
        bool refused;
    };
    // The price is added to the yen already used, and reaching the limit exactly is allowed. For
    // status 1, 4500 + 500 = 5000 passes and 4800 + 480 = 5280 does not; for status 2, 30000
    // passes and 30200 does not. Status 3 passes even at 910000.
    for (const Case c :
         {Case{1, 4800, 480, true}, Case{1, 4500, 500, false}, Case{2, 29000, 1200, true},
          Case{2, 29000, 1000, false}, Case{3, 900000, 10000, false}, Case{0, 0, 100, false}}) {
        EXPECT_EQ(ageLimitRefusal(c.ageStatus, c.useYen, c.price).has_value(), c.refused) << c.ageStatus;
    }
    EXPECT_EQ(ageLimitRefusal(1, 4800, 480), "年齢制限の問題により、\nこれ以上購入できません。");
}

TEST(ShopRulesTest, BuyReplies)
{
    auto reply = [](std::int32_t status, const char* name) {
        CmdBuyShopItemResp r;
        r.status = status;
        r.itemName = name;
        return r;
    };
    // The name in the reply takes precedence over the fallback "x" given by the caller.
    EXPECT_EQ(buyOutcome(reply(0, "キー"), "x").text, "キー\nを購入しました。");
    EXPECT_TRUE(buyOutcome(reply(0, "キー"), "x").bought);
    EXPECT_TRUE(buyOutcome(reply(1, "キー"), "x").asksForJewels);
    // The "+5" must be cut from the item name before it goes into the sentence.
    EXPECT_EQ(buyOutcome(reply(2, "クローゼット枠+5"), "x").text, "クローゼット枠はすでに最大です。");
    EXPECT_EQ(buyOutcome(reply(2, "フレンド枠+5"), "x").text, "フレンド枠はすでに最大です。");
    EXPECT_EQ(buyOutcome(reply(3, "ケーキ"), "x").text, "ケーキ\nはこれ以上所持出来ません。");
    // Status 7 has no text of its own and ends in the general failure.
    EXPECT_EQ(buyOutcome(reply(7, "ケーキ"), "x").text, "ケーキ\nの購入は失敗しました。");
    // An error reply carries no item name, so the caller's name is used. A mismatch reloads the
    // status, whereas a server error is raised.
    const BuyOutcome mismatch = buyOutcome(CmdErrorStatusMismatch{}, "ケーキ");
    EXPECT_EQ(mismatch.text, "ケーキ\nの購入に失敗しました。");
    EXPECT_TRUE(mismatch.reloadsStatus);
    EXPECT_FALSE(mismatch.raisesError);
    EXPECT_TRUE(buyOutcome(CmdErrorOnServer{}, "ケーキ").raisesError);
}

TEST(ShopRulesTest, GachaPricesAndRarity)
{
    EXPECT_EQ(gachaPrice(1, 1)->amount, 200u);
    // Ten draws of kind 1 cost ten times 200, but ten of kind 2 cost 45 rather than 50 jewels.
    EXPECT_EQ(gachaPrice(1, 10)->amount, 2000u);
    EXPECT_TRUE(gachaPrice(2, 10)->inJewels);
    EXPECT_EQ(gachaPrice(2, 10)->amount, 45u);
    EXPECT_EQ(gachaPrice(2, 1)->amount, 5u);
    EXPECT_EQ(gachaPrice(3, 1), std::nullopt);
    // The friend point balance comes before the jewels. The 999 jewels do not help, because kind 1
    // is paid in points.
    EXPECT_EQ(gachaRefusal(*gachaPrice(1, 1), 199, 999), "フレンドptが足りません");
    EXPECT_EQ(gachaRefusal(*gachaPrice(2, 1), 0, 4), "ジュエルが足りません");
    EXPECT_EQ(gachaRefusal(*gachaPrice(2, 1), 0, 5), std::nullopt);

    auto card = [](std::int32_t rarity) {
        auto c = std::make_shared<CmddCardGacha>();
        c->rarity = rarity;
        return c;
    };
    const List<CmddCardGacha> cards = std::vector{card(2), card(3), card(5)};
    // Two draws must ignore the third card's 5 and give 3. Ten draws with three cards on hand must
    // not read past the end.
    EXPECT_EQ(drawRarity(cards, 2), 3);
    EXPECT_EQ(drawRarity(cards, 10), 5);
    EXPECT_EQ(drawRarity(List<CmddCardGacha>{}, 1), 0);
}

TEST(ShopRulesTest, AnimationsCountsAndButtons)
{
    // Buttons append the digits unchanged, while adverts pad them to three places.
    EXPECT_EQ(gachaButtonAnimation("premium_card_", std::string("7")), "premium_card_7");
    EXPECT_EQ(gachaAdvertAnimation("premium_card_", std::string("7")), "premium_card_007");
    // Text that is not purely a number gives no animation.
    EXPECT_EQ(gachaButtonAnimation("x", std::string("7a")), std::nullopt);
    EXPECT_EQ(gachaAdvertAnimation("x", std::nullopt), std::nullopt);
    EXPECT_EQ(ownedCountText(999999), std::nullopt);
    EXPECT_EQ(ownedCountText(3), "所持数 3個");
    CmddShopCategory category;
    category.isOpen = 0;
    category.isSale = 1;
    // A sale on a closed category is not shown.
    EXPECT_EQ(categoryButton(category), (CategoryButton{false, false}));
    category.isOpen = 1;
    EXPECT_EQ(categoryButton(category), (CategoryButton{true, true}));
    category.isSale = 0;
    EXPECT_EQ(categoryButton(category), (CategoryButton{true, false}));
}

} // namespace
} // namespace vesk::data
