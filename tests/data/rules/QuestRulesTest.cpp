/*
 * Checks the quest rules: which areas are shown, the order of assists, paying for support items,
 * swapping characters in a formation and reading recovery replies. Records come from make(), which
 * lets a lambda fill in the fields that matter and leaves the rest at their defaults. The recovery
 * test runs a table of replies through one function, and the other tests call their rules
 * directly.
 */
#include "vesk/data/rules/QuestRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

// T cannot be deduced and must be named by the caller, while the type of init is deduced. The
// lambda runs before make() returns, so it may capture locals by reference.
template <class T>
std::shared_ptr<T> make(auto&& init)
{
    auto record = std::make_shared<T>();
    init(*record);
    return record;
}

TEST(QuestRulesTest, AreasClearKindsAndAssists)
{
    // Area 3 is the one id both in the file and in the reply. Ids 1 and 5 are missing from the
    // reply, 9 is missing from the file, and the null entry must be skipped.
    List<CmddArea> areas =
        std::vector<std::shared_ptr<CmddArea>>{make<CmddArea>([](auto& a) { a.areaId = 3; }),
                                               make<CmddArea>([](auto& a) { a.areaId = 9; }), nullptr};
    const std::uint32_t fileIds[] = {1, 3, 5};
    EXPECT_EQ(shownAreaIds(fileIds, areas), (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(shownAreaIds(fileIds, std::nullopt).empty());

    EXPECT_EQ(questClearKind(0), QuestClearKind::New);
    EXPECT_EQ(questClearKind(2), QuestClearKind::Cleared);
    EXPECT_EQ(questClearKind(1), QuestClearKind::Played);

    CmdGetAssistListResp reply;
    // The random list is filled first and the friend list later, yet the friend with level 1 must
    // come out in front. Either list may be absent.
    reply.assistRandomList =
        std::vector<std::shared_ptr<CmddAssist>>{make<CmddAssist>([](auto& a) { a.level = 2; })};
    EXPECT_EQ(assistOrder(reply).size(), 1u);
    reply.assistFriendList =
        std::vector<std::shared_ptr<CmddAssist>>{make<CmddAssist>([](auto& a) { a.level = 1; })};
    const auto both = assistOrder(reply);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->level, 1u);
    EXPECT_TRUE(assistOrder(CmdGetAssistListResp{}).empty());
}

TEST(QuestRulesTest, SupportItemsAndFormation)
{
    // The prices add up to 500, so exactly 500 gold is enough and 499 is refused.
    const std::uint32_t prices[] = {300, 200};
    EXPECT_EQ(supportItemsRefusal(prices, 500), std::nullopt);
    EXPECT_EQ(supportItemsRefusal(prices, 499), "所持ゴールドが足りません");

    // Choosing the character already in place changes nothing, so no request is sent.
    EXPECT_FALSE(characterChangeSends(3, 3));
    const std::uint32_t order[] = {2, 4, 6};
    // The two ids trade places: 2, 4, 6 becomes 6, 4, 2. A new leader is reported because the
    // first slot changed.
    const auto leaderSwap = applyCharacterChange(order, 6, 2, 0);
    ASSERT_TRUE(leaderSwap);
    EXPECT_EQ(leaderSwap->order, (std::vector<std::uint32_t>{6, 4, 2}));
    EXPECT_EQ(leaderSwap->leader, 6u);
    // Swapping 4 and 6 leaves 2 in front, so the leader is left unset.
    const auto other = applyCharacterChange(order, 4, 6, 0);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->order, (std::vector<std::uint32_t>{2, 6, 4}));
    EXPECT_EQ(other->leader, std::nullopt);
    // A nonzero status gives no change, and neither does id 5, which is not in the formation.
    EXPECT_EQ(applyCharacterChange(order, 4, 6, 1), std::nullopt);
    EXPECT_EQ(applyCharacterChange(order, 4, 5, 0), std::nullopt);
}

TEST(QuestRulesTest, RecoveryReplies)
{
    // Replies are held as the base type so that both recovery kinds and an unrelated error can go
    // through the same call.
    struct Case {
        std::shared_ptr<Message> reply;
        bool handled;
        bool jewels;
        bool time;
        std::optional<std::string_view> text;
    };
    auto byItem = [](std::uint32_t status) {
        return make<CmdRecoveryByItemResp>([status](auto& r) { r.status = status; });
    };
    auto inJewel = [](std::uint32_t status) {
        return make<CmdRecoveryInJewelResp>([status](auto& r) { r.status = status; });
    };
    // The flags are handled, jewels and time. A handled jewel reply updates the balance even when
    // it refuses, but the recovery time is set on success alone. Status 1 is handled for jewels
    // and unhandled for items, so the two kinds cannot share a status table.
    const Case cases[] = {
        {byItem(0), true, false, true, "行動力を回復しました。"},
        {byItem(2), true, false, false, "行動力はすでに回復しています。"},
        {byItem(1), false, false, false, std::nullopt},
        {inJewel(0), true, true, true, "行動力を回復しました。"},
        {inJewel(1), true, true, false, "ジュエル不足です。"},
        {inJewel(2), true, true, false, "行動力はすでに回復済みのため、\nジュエル消費は行われませんでした。"},
        {inJewel(3), false, false, false, std::nullopt},
        {std::make_shared<CmdErrorStatusMismatch>(), false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const RecoveryOutcome outcome = recoveryOutcome(*c.reply);
        EXPECT_EQ(outcome.handled, c.handled);
        EXPECT_EQ(outcome.setsJewels, c.jewels);
        EXPECT_EQ(outcome.setsTimeToRecover, c.time);
        EXPECT_EQ(outcome.text, c.text);
    }
}

TEST(QuestRulesTest, NoRecoveryItem)
{
    auto item = [](std::uint32_t id, std::uint32_t num) {
        return make<CmddItem>([=](auto& i) {
            i.itemId = id;
            i.num = num;
        });
    };
    EXPECT_EQ(recoveryItemsRefusal(std::nullopt), "行動力回復アイテムを持っていません。");
    // Items 1 and 32 are present with a count of 0, and the five of item 7 do not count as
    // recovery items. One of item 33 is enough below.
    EXPECT_EQ(recoveryItemsRefusal(std::vector{item(1, 0), item(32, 0), item(7, 5)}),
              "行動力回復アイテムを持っていません。");
    EXPECT_EQ(recoveryItemsRefusal(std::vector{item(1, 0), item(33, 1)}), std::nullopt);
}

} // namespace
} // namespace vesk::data
