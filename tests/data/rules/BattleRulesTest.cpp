/*
 * Exercises the battle helpers from start to finish of a quest: reactions to server replies,
 * sphere draws, drop totals, enemy parties and the walk through the rank table. Replies and battle
 * data are built by hand, with small helpers setting just the fields a case needs. Much of the
 * checking concerns absent lists, indexes past the end and the exact values at which a result
 * switches.
 */
#include "vesk/data/rules/BattleRules.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

TEST(BattleRulesTest, SpecialSpheresTimerAndColours)
{
    CmddChainBattleParty party;
    party.timeSphereRatio = 0.1;
    party.feverSphereRatio = 0.2;
    party.healSphereRatio = 0.3;
    // NaN stands in for an unusable ratio; it must add nothing to the running sum, so a draw of
    // 0.65 ends as None.
    party.changeSphereRatio = std::nan("");
    struct Case {
        double draw;
        SpecialSphere kind;
    };
    // The ratios are laid end to end: Time up to 0.1, Fever up to 0.3, Heal up to 0.6. A draw of
    // 0.5 therefore lands in Heal although it exceeds each single ratio.
    for (const Case c : {Case{0.05, SpecialSphere::Time}, Case{0.15, SpecialSphere::Fever},
                         Case{0.5, SpecialSphere::Heal}, Case{0.65, SpecialSphere::None}}) {
        EXPECT_EQ(specialSphereKind(c.draw, party), c.kind) << c.draw;
    }
    // Change now covers 0.6 to 0.8, so the same draw of 0.65 hits it.
    party.changeSphereRatio = 0.2;
    EXPECT_EQ(specialSphereKind(0.65, party), SpecialSphere::Change);
    // Zero and negative times fall back to 10 seconds.
    EXPECT_EQ(battleSeconds(0), 10);
    EXPECT_EQ(battleSeconds(-4), 10);
    EXPECT_EQ(battleSeconds(25), 25);
    EXPECT_EQ(sphereColour(1), SphereColour::Red);
    EXPECT_EQ(sphereColour(6), SphereColour::Green);
    EXPECT_EQ(sphereColour(7), std::nullopt);
}

TEST(BattleRulesTest, DropsAndEnemyParties)
{
    auto drop = [](std::uint32_t type, std::int32_t value) {
        auto d = std::make_shared<CmddChainBattleDrop>();
        d->type = type;
        d->value = value;
        return d;
    };
    DropCounts counts;
    // Values are summed, not drops counted: the single type 1 drop adds 2. The 50 of type 6
    // appears in none of the totals.
    addDrops(counts, std::vector{drop(1, 2), drop(4, 1), drop(5, 300), drop(6, 50), drop(2, 1), drop(3, 1)});
    // A missing list leaves the totals gathered so far unchanged.
    addDrops(counts, std::nullopt);
    EXPECT_EQ(counts, (DropCounts{2, 1, 1, 1, 300}));

    CmddChainBattleData data;
    EXPECT_EQ(enemyPartyFor(data, 0), nullptr);
    data.enemyPartyList = std::vector{std::make_shared<CmddChainBattleEnemyParty>(),
                                      std::make_shared<CmddChainBattleEnemyParty>(),
                                      std::make_shared<CmddChainBattleEnemyParty>()};
    // The three parties hold equal contents, so comparing pointers is what proves that the right
    // index was used.
    EXPECT_EQ(enemyPartyFor(data, 2), (*data.enemyPartyList)[2]);
    // The index equals the list size, one past the last party, and gives null.
    EXPECT_EQ(enemyPartyFor(data, 3), nullptr);
}

// Builds a rank table from pairs of next and total. Row 0 belongs to rankBefore, and each later
// row to the rank after it.
CmddChainBattleTreasure treasure(std::int32_t rankBefore,
                                 std::vector<std::pair<std::int32_t, std::int32_t>> table)
{
    CmddChainBattleTreasure t;
    t.rankBefore = rankBefore;
    // The optional must hold a vector before the loop can push into it.
    t.expTable.emplace();
    for (const auto& [next, total] : table) {
        auto entry = std::make_shared<CmddChainBattleExpTable>();
        entry->next = next;
        entry->total = total;
        t.expTable->push_back(entry);
    }
    return t;
}

TEST(BattleRulesTest, RankWalk)
{
    // Rank 5 begins at 1000, 6 at 1200 (200 from 5), 7 at 1500 (300 from 6).
    const auto t = treasure(5, {{150, 1000}, {200, 1200}, {300, 1500}});
    struct Case {
        std::int64_t total;
        RankPosition position;
    };
    // The gauge divides by the next value of the following row: 1350 is 150 past 1200, and 150 /
    // 300 = 0.5. Reaching a total exactly moves up a rank. In the last row the gauge stays full
    // while the surplus still grows, 9999 - 1500 = 8499.
    for (const Case c : {Case{1000, {5, 0, 0.0}}, Case{1100, {5, 100, 0.5}}, Case{1200, {6, 0, 0.0}},
                         Case{1350, {6, 150, 0.5}}, Case{1500, {7, 0, 1.0}}, Case{9999, {7, 8499, 1.0}}}) {
        EXPECT_EQ(rankAt(t, c.total), c.position) << c.total;
    }
    // 25 also passes the third row's total of 20, but the rank stops at 999, so the surplus is
    // counted from that row: 25 - 10 = 15.
    EXPECT_EQ(rankAt(treasure(998, {{10, 0}, {10, 10}, {10, 20}}), 25), (RankPosition{999, 15, 1.0}));
    // Without a table there is nothing to divide by, and the gauge stays empty.
    EXPECT_EQ(rankAt(CmddChainBattleTreasure{}, 10).gauge, 0.0);
    EXPECT_EQ(rewardSound(1), "se_019");
    EXPECT_EQ(rewardSound(2), "se_019");
    EXPECT_EQ(rewardSound(3), "se_020");
}

TEST(BattleRulesTest, StartAndContinueReactionsAndNewArea)
{
    auto start = [](std::uint32_t status, bool data) {
        auto r = std::make_shared<CmdStartQuestResp>();
        r->status = status;
        if (data) {
            r->battleData = std::make_shared<CmddChainBattleData>();
        }
        return r;
    };
    EXPECT_EQ(startQuestReaction(*start(0, true)), StartQuestReaction::Start);
    // Status 0 alone does not start a quest; the battle data must be there too.
    EXPECT_EQ(startQuestReaction(*start(0, false)), StartQuestReaction::Failed);
    EXPECT_EQ(startQuestReaction(*start(1, false)), StartQuestReaction::NotEnoughStamina);
    EXPECT_EQ(startQuestReaction(*start(2, false)), StartQuestReaction::Expired);
    // A status mismatch keeps its own reaction, while a server error joins the general failure.
    EXPECT_EQ(startQuestReaction(CmdErrorStatusMismatch{}), StartQuestReaction::StatusMismatch);
    EXPECT_EQ(startQuestReaction(CmdErrorOnServer{}), StartQuestReaction::Failed);
    EXPECT_EQ(startQuestText(StartQuestReaction::Failed), "クエストの開始に失敗しました。");
    EXPECT_EQ(startQuestText(StartQuestReaction::Start), std::nullopt);

    CmdContinueBattleResp resp;
    EXPECT_EQ(continueReaction(resp), ContinueReaction::Continue);
    resp.status = 1;
    EXPECT_EQ(continueReaction(resp), ContinueReaction::NotEnoughJewels);
    resp.status = 2;
    EXPECT_EQ(continueReaction(resp), ContinueReaction::Error);
    EXPECT_EQ(continueReaction(CmdErrorStatusMismatch{}), ContinueReaction::StatusMismatch);

    CmdEndQuestResp end;
    end.newQuestId = 12;
    // The area id decides: a new quest id by itself gives no URN.
    EXPECT_EQ(newAreaUrn(end), std::nullopt);
    end.newAreaId = 4;
    EXPECT_EQ(newAreaUrn(end), "urn:quest:area:4");
}

} // namespace
} // namespace vesk::data
