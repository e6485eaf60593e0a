/*
 * Checks the rules for receiving presents, giving sweets, mission bingo cells and the login bonus
 * stamp. The present tests pair the shared LISTED records with a reply built by results(), and the
 * outcome combines both: the reply gives ids and statuses, the list gives names and counts. The
 * remaining tests build their own records and change one field at a time around a limit, so the
 * order of statements inside a test matters.
 */
#include "vesk/data/rules/PresentRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

std::shared_ptr<CmddReceiveItem> present(double id, const char* name, std::uint32_t num)
{
    auto p = std::make_shared<CmddReceiveItem>();
    p->receiveBoxId = id;
    p->itemName = name;
    p->num = num;
    return p;
}

// Takes pairs of box id and status and keeps their order. The result list exists even for no
// pairs, unlike in a default reply, which SeveralResults uses as the failure case.
CmdGetReceiveBoxItemResp results(std::vector<std::pair<double, std::uint32_t>> statuses)
{
    CmdGetReceiveBoxItemResp reply;
    reply.receiveItemResultList.emplace();
    for (const auto& [id, status] : statuses) {
        auto r = std::make_shared<CmddReceiveItemResult>();
        r->receiveBoxId = id;
        r->status = status;
        reply.receiveItemResultList->push_back(r);
    }
    return reply;
}

// Both present tests read these records through shared pointers, so a test that changed one would
// affect the other. Ids 8 and 9 are deliberately absent and serve as unknown presents.
const List<CmddReceiveItem> LISTED =
    std::vector{present(1, "ケーキ", 2), present(2, "夏服", 1), present(3, "キー", 5)};

TEST(PresentRulesTest, OneResult)
{
    ReceiveOutcome got = receiveOutcome(LISTED, results({{1, 0}}));
    EXPECT_EQ(got.text, "「ケーキ」\n×2個\nをGETしました！");
    EXPECT_EQ(got.received, (std::vector<double>{1}));
    EXPECT_FALSE(got.reload);
    // Id 9 is not listed, so there is no name to show and the general sentence is used.
    EXPECT_EQ(receiveOutcome(LISTED, results({{9, 0}})).text, "アイテムをGETしました！");
    EXPECT_EQ(receiveOutcome(LISTED, results({{2, 2}})).text,
              "クローゼットがいっぱいで\n受け取れませんでした。");
    // Status 1 means this kind of item is full. Unlike the plain success above, it asks for a
    // reload.
    const ReceiveOutcome full = receiveOutcome(LISTED, results({{3, 1}}));
    EXPECT_EQ(full.text, "「キー」\nがいっぱいで受け取れませんでした。");
    EXPECT_TRUE(full.reload);
    EXPECT_EQ(receiveOutcome(LISTED, results({{9, 1}})).text,
              "同種のアイテムが\nいっぱいで受け取れませんでした。");
}

TEST(PresentRulesTest, SeveralResults)
{
    // One closet refusal among three results decides the text, while ids 1 and 3 are still
    // reported as received. Callers therefore cannot judge from the text whether anything arrived.
    const ReceiveOutcome closet = receiveOutcome(LISTED, results({{1, 0}, {2, 2}, {3, 0}}));
    EXPECT_EQ(closet.text, "クローゼットがいっぱいで\n受け取れませんでした。");
    EXPECT_EQ(closet.received, (std::vector<double>{1, 3}));
    EXPECT_TRUE(closet.reload);
    // With two different refusals, the present with status 1 is named and the closet text is not
    // used.
    EXPECT_EQ(receiveOutcome(LISTED, results({{1, 1}, {2, 2}})).text, "「ケーキ」\nが受け取れませんでした。");
    // The refused id 8 has no listed name, so the text stays general although present 2 was
    // received.
    EXPECT_EQ(receiveOutcome(LISTED, results({{8, 1}, {2, 0}})).text, "受け取れないアイテムがありました。");
    const ReceiveOutcome all = receiveOutcome(LISTED, results({{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(all.text, "全てのプレゼントを受け取りました");
    EXPECT_FALSE(all.reload);
    // A default reply has no result list at all, which counts as an error rather than as nothing
    // to receive.
    const ReceiveOutcome failed = receiveOutcome(LISTED, CmdGetReceiveBoxItemResp{});
    EXPECT_EQ(failed.text, "エラーの為、受け取りできませんでした");
    EXPECT_TRUE(failed.received.empty());
}

TEST(PresentRulesTest, Sweets)
{
    CmdGetCurrentSweetsInfoResp info;
    // Six stars still open the dialog and seven refuse it.
    info.starNum = 6;
    EXPECT_EQ(sweetsDialogRefusal(info), std::nullopt);
    info.starNum = 7;
    EXPECT_TRUE(sweetsDialogRefusal(info));
    // The star count is still 7 from above. Four parts leave room and the fifth makes the sweets
    // full.
    info.starPartsNum = 4;
    EXPECT_EQ(sweetsFullText(info), std::nullopt);
    info.starPartsNum = 5;
    EXPECT_EQ(sweetsFullText(info), "これ以上スイーツを上げることは\nできません");
    // A missing list and an empty list must both give the no sweets text; a single entry removes
    // it.
    CmdGetGivableSweetsListResp list;
    EXPECT_TRUE(noSweetsText(list));
    list.listSweetsItem.emplace();
    EXPECT_TRUE(noSweetsText(list));
    list.listSweetsItem->push_back(std::make_shared<CmddSweetsItem>());
    EXPECT_EQ(noSweetsText(list), std::nullopt);
    EXPECT_EQ(sweetsQuestion("ケーキ"), "ケーキ\nをプレゼントしますか？");
    CmdGiveSweetsResp given;
    // The sound depends on whether the star count rose: 1 to 2 gives se_013, 1 to 1 gives se_014.
    given.prevStarNum = 1;
    given.starNum = 2;
    EXPECT_EQ(giveSweetsSound(given), "se_013");
    given.starNum = 1;
    EXPECT_EQ(giveSweetsSound(given), "se_014");
}

TEST(PresentRulesTest, MissionCellsAndBingos)
{
    auto mission = [](std::uint32_t number, std::uint32_t clear) {
        auto m = std::make_shared<CmddMissionStatus>();
        m->missionNumber = number;
        m->clearStatus = clear;
        m->name = "m" + std::to_string(number);
        return m;
    };
    // Mission n belongs in cell n - 1, so mission 4 is read back from cells[3]. The input also
    // holds a null entry and the numbers 0 and 10, which have no cell and must not disturb the
    // others.
    const auto cells = missionCells(std::vector<std::shared_ptr<CmddMissionStatus>>{
        mission(4, 1), mission(1, 2), mission(5, 2), mission(10, 1), mission(0, 1), nullptr, mission(9, 0)});
    EXPECT_EQ(cells[3]->state, MissionCellState::Opening);
    EXPECT_EQ(cells[0]->state, MissionCellState::Open);
    EXPECT_EQ(cells[0]->name, "m1");
    EXPECT_EQ(cells[8]->state, MissionCellState::Closed);
    // The centre cell stays empty even though a mission numbered 5 was supplied.
    EXPECT_FALSE(cells[4]);
    // No mission 2 was sent, yet its cell exists as closed and nameless, which differs from the
    // empty centre.
    EXPECT_EQ(cells[1]->state, MissionCellState::Closed);
    EXPECT_FALSE(cells[1]->name);
    EXPECT_EQ(missionCells(std::nullopt)[2]->state, MissionCellState::Closed);

    auto bingo = [](std::uint32_t type, std::uint32_t clear) {
        auto b = std::make_shared<CmddMissionBingoReward>();
        b->bingoType = type;
        b->clearStatus = clear;
        b->rewardItemName = "ジュエル";
        return b;
    };
    // The entry with clear status 2 is not announced. The two with status 1 keep their input
    // order, and type 9 gets the ALL wording.
    EXPECT_EQ(
        bingoAnnouncements(std::vector{bingo(1, 2), bingo(9, 1), bingo(2, 1)}),
        (std::vector<std::string>{"ビンゴALL達成！\n\nジュエル をGETしました。\nプレゼントBOXへ送られます。",
                                  "ビンゴ達成！\n\nジュエル をGETしました。\nプレゼントBOXへ送られます。"}));
    EXPECT_TRUE(bingoAnnouncements(std::nullopt).empty());
}

TEST(PresentRulesTest, LoginBonusStamp)
{
    CmddLoginBonus bonus;
    bonus.markList = std::vector<std::int32_t>{1, 1, 0};
    bonus.itemList.emplace();
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_shared<CmddItem>();
        item->name = "ゴールド";
        // Amounts of 100, 200 and 300 make the chosen item visible in the text: day 3 becomes
        // index 2 and so 300G.
        item->num = 100 * (i + 1);
        item->unit = "G";
        bonus.itemList->push_back(item);
    }
    bonus.day = 3;
    const auto stamp = loginBonusStamp(bonus);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->dayIndex, 2u);
    EXPECT_EQ(stamp->text, "「ゴールド」×300G\nをGET！\nアイテムはプレゼントBOXに入ります。");
    // Days count from 1, so 0 lies before the list and 4 and 10 lie past its three entries. None
    // may yield a stamp.
    for (const std::uint32_t day : {0u, 4u, 10u}) {
        bonus.day = day;
        EXPECT_EQ(loginBonusStamp(bonus), std::nullopt) << day;
    }
    bonus.day = 1;
    // Two marks now face three items, and no stamp is expected although day 1 lies within both
    // lists.
    bonus.markList->pop_back();
    EXPECT_EQ(loginBonusStamp(bonus), std::nullopt);
    // With no animation name set, the default name is used.
    EXPECT_EQ(loginBonusAnimation(bonus), "bonus");
    bonus.animationName = "bonus_xmas";
    EXPECT_EQ(loginBonusAnimation(bonus), "bonus_xmas");
}

} // namespace
} // namespace vesk::data
