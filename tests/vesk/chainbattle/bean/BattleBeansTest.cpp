#include "vesk/chainbattle/bean/ChainBattleBean.hpp"
#include "vesk/chainbattle/bean/ChainBattleSspjProjectsBean.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include "support/ChainBattleData.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace vesk::chainbattle {
namespace {

ChainBattleBean beanOf(const data::CmddChainBattleData& data, std::size_t battle)
{
    ChainBattleBean bean;
    bean.partyBean = std::make_shared<ChainBattlePartyBean>(*data.party);
    for (const auto& member : *data.party->characterList) {
        bean.partyBean->addCharacter(std::make_shared<ChainBattleCharacterBean>(*member));
    }
    for (const auto& record : *(*data.enemyPartyList)[battle]->enemyList) {
        auto enemy = std::make_shared<ChainBattleEnemyBean>(*record);
        enemy->dropList = ChainBattleDropBean::listOf(record->dropList);
        bean.enemyList.push_back(std::move(enemy));
    }
    return bean;
}

TEST(BattleBeansTest, RecordsCopyTheBattleDataAndReadUnsetRatiosAsZero)
{
    const auto data = testing::battleData();
    const ChainBattleBean bean = beanOf(*data, 0);
    const auto& party = *bean.partyBean;
    EXPECT_EQ(party.hp, 0);
    EXPECT_EQ(party.maxHp, 1000);
    EXPECT_EQ(party.timeSphereRatio, 0.25);
    EXPECT_EQ(party.feverSphereRatio, 0);
    EXPECT_EQ(party.healSphereRatio, 0);
    EXPECT_EQ(party.changeSphereRatio, 0);
    ASSERT_EQ(party.characterList.size(), 6U);
    EXPECT_EQ(party.getLeader()->charId, 1);
    EXPECT_TRUE(party.characterList[5]->isAssist);
    EXPECT_EQ(party.characterList[3]->color(), &ColorSphereType::Pink);

    ASSERT_EQ(bean.enemyList.size(), 2U);
    EXPECT_EQ(bean.getCurrentEnemyBean(), bean.enemyList[0]);
    EXPECT_EQ(bean.enemyList[0]->hp, 500);
    EXPECT_EQ(bean.enemyList[0]->attackPoint, 0);
    EXPECT_FALSE(bean.enemyList[0]->dropList.has_value()) << "absent stays absent";
    ASSERT_TRUE(bean.enemyList[1]->dropList.has_value());
    ASSERT_EQ(bean.enemyList[1]->dropList->size(), 3U);
    EXPECT_EQ((*bean.enemyList[1]->dropList)[1]->type, ChainBattleDropBean::FRIEND);
    const ChainBattleBean boss = beanOf(*data, 1);
    ASSERT_TRUE(boss.enemyList[0]->dropList.has_value());
    EXPECT_TRUE(boss.enemyList[0]->dropList->empty()) << "empty stays empty";
    EXPECT_TRUE(boss.enemyList[0]->isBoss);

    ChainBattleBean past = beanOf(*data, 0);
    past.currentEnemyIdx = 2;
    EXPECT_EQ(past.getCurrentEnemyBean(), nullptr);
    EXPECT_EQ(bean.battleScore->chainMap.size(), 6U);
}

TEST(BattleBeansTest, LeaderIsTheFirstMarkedMemberOrNone)
{
    data::CmddChainBattleParty record;
    ChainBattlePartyBean party(record);
    EXPECT_EQ(party.getLeader(), nullptr);
    party.addCharacter(std::make_shared<ChainBattleCharacterBean>(*testing::battleMember(2)));
    EXPECT_EQ(party.getLeader(), nullptr);
    party.addCharacter(std::make_shared<ChainBattleCharacterBean>(*testing::battleMember(3, true)));
    party.addCharacter(std::make_shared<ChainBattleCharacterBean>(*testing::battleMember(4, true)));
    ASSERT_NE(party.getLeader(), nullptr);
    EXPECT_EQ(party.getLeader()->charId, 3);
}

TEST(BattleBeansTest, HitPointsStayWithinZeroAndTheMaximum)
{
    data::CmddChainBattleParty record;
    record.maxHp = 1000;
    ChainBattlePartyBean party(record);
    party.hp = 900;
    party.addHp(500);
    EXPECT_EQ(party.hp, 1000);
    party.addHp(-1200);
    EXPECT_EQ(party.hp, 0);
    party.addHp(INT_MIN);
    EXPECT_EQ(party.hp, 0);
    party.hp = 1000;
    party.addHp(INT_MAX);
    EXPECT_EQ(party.hp, 1000);
    party.addHp(-1);
    EXPECT_EQ(party.hp, 999);
}

TEST(BattleBeansTest, EnemyColoursResistancesAndCriticalsFollowTheIdTable)
{
    // The colour id of every enemy id 1 to 37.
    const int colours[] = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1,
                           2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 6, 3, 5, 4, 4, 1, 6};
    for (int enemyId = 1; enemyId <= 37; ++enemyId) {
        data::CmddChainBattleEnemy record;
        record.enemyId = enemyId;
        const ChainBattleEnemyBean enemy(record);
        const ColorSphereType* own = ColorSphereType::fromId(colours[enemyId - 1]);
        ASSERT_EQ(enemy.color(), own) << enemyId;
        for (int id = 1; id <= 6; ++id) {
            const auto& colour = *ColorSphereType::fromId(id);
            const bool weak = &colour == own;
            EXPECT_EQ(enemy.getRegist(colour), weak ? 1.5 : 1.0) << enemyId << "/" << id;
            EXPECT_EQ(enemy.isCritical(colour), weak) << enemyId << "/" << id;
        }
    }
    for (const int outside : {0, 38, -3}) {
        data::CmddChainBattleEnemy record;
        record.enemyId = outside;
        const ChainBattleEnemyBean enemy(record);
        EXPECT_EQ(enemy.color(), nullptr);
        EXPECT_EQ(enemy.getRegist(ColorSphereType::Red), 1.0);
    }
}

TEST(BattleBeansTest, MembersOutsideTheSixCharactersHaveNoColour)
{
    EXPECT_EQ(ChainBattleCharacterBean(*testing::battleMember(0)).color(), nullptr);
    EXPECT_EQ(ChainBattleCharacterBean(*testing::battleMember(7)).color(), nullptr);
    EXPECT_TRUE(ChainBattleSspjProjectsBean().enemyProjects.empty());
}

} // namespace
} // namespace vesk::chainbattle
