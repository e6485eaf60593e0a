// The chain battle's HUD drawn headless from the sample bundle as the content builder makes it:
// header, timer in its last seconds, treasure box, attack gauge, a combo and a damage number,
// the skill meter and the boss banner, kept as a golden picture.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/Banners.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/ChainBattleTimer.hpp"
#include "vesk/chainbattle/ChainBattleTreasureBox.hpp"
#include "vesk/chainbattle/ComboPoint.hpp"
#include "vesk/chainbattle/DamageNumber.hpp"
#include "vesk/chainbattle/SkillPoint.hpp"
#include "vesk/chainbattle/enum/ChainBattleTimerType.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include "BattlePicture.hpp"
#include "support/GoldenImage.hpp"

#include <gtest/gtest.h>

namespace vesk::content {
namespace {

class BattleHudPictureTest : public testing::BattlePicture {};

TEST_F(BattleHudPictureTest, TheHudDrawsItsPartsWhereTheBattleLaysThemOut)
{
    using namespace chainbattle;
    const auto header = ChainBattleHeader::create(bundle);
    header->setMaxHP(1000, 640);
    header->addHeal(200);
    stage->addChild(header);
    const auto timer = ChainBattleTimer::create(bundle, schedule, {});
    timer->setPosition(10, 110);
    timer->setTime(3);
    stage->addChild(timer);
    const auto box = ChainBattleTreasureBox::create(bundle);
    box->setPosition(200, 120);
    box->setGold(1234);
    box->setCBox(7);
    stage->addChild(box);
    const auto gauge = AttackGauge::create(bundle);
    gauge->setY(1008);
    gauge->setMaxHp(1000);
    gauge->setHp(600);
    gauge->setAttackPoint(300);
    stage->addChild(gauge);
    const auto combo = ComboPoint::create(bundle, ColorSphereType::Pink, 345);
    combo->setPosition(300, 960);
    stage->addChild(combo);
    const utils::GameUtil::RandomSource random = [] { return 0.5; };
    const auto damage = DamageNumber::create(bundle, true, 4321, random);
    damage->setPosition(260, 500);
    stage->addChild(damage);
    const auto meter = SkillPoint::create(bundle);
    meter->setPosition(520, 640);
    meter->setValue(2);
    stage->addChild(meter);
    const auto boss = BossAlert::create(bundle);
    boss->setPosition(300, 700);
    stage->addChild(boss);
    boss->play();
    frames(2);
    ASSERT_EQ(&timer->timerType(), &ChainBattleTimerType::Limit);
    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "chainbattle/hud.png",
                                       "vesk_battle_hud");
    stage->removeChildren(true);
}

} // namespace
} // namespace vesk::content
