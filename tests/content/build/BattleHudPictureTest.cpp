// The chain battle's HUD drawn headless from the sample bundle as the content builder makes it:
// header, timer in its last seconds, treasure box, attack gauge, a combo and a damage number,
// the skill meter and the boss banner, kept as a golden picture.

#include "content/build/ContentBuilder.hpp"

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

#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/ScheduleGroup.hpp"
#include "engine/display/Stage.hpp"
#include "engine/timeline/BundleConverter.hpp"
#include "engine/timeline/TimelineBundle.hpp"
#include "native/nativeutil/RqzContainer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "support/BgraPixels.hpp"
#include "support/GoldenImage.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace vesk::content {
namespace {

namespace fs = std::filesystem;

bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An RQZ atlas as the PNG of the same name, for the engine's own atlas lookup.
void writeAsPng(const FileBytes& rqz, const fs::path& png)
{
    native::BgraImage image;
    ASSERT_EQ(native::RqzContainer::read(rqz, image), native::NativeError::None) << png;
    engine::PngFile::write(png, vesk::testing::rgbaPixels(image));
}

class BattleHudPictureTest : public ::testing::Test {
protected:
    // Builds the sample's battle folder and converts its bundle on the test context.
    void SetUp() override
    {
        const FileTree built =
            ContentBuilder().buildTree(fs::path(VESK_SOURCE_DIR) / "content/res/v1/battle", true);
        fs::create_directories(dir.path());
        for (const auto& [name, bytes] : built) {
            if (endsWith(name, ".rqz")) {
                writeAsPng(bytes, dir / (name.substr(0, name.size() - 4) + ".png"));
            } else {
                std::ofstream(dir / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
            }
        }
        engine::BundleConverter converter(engine::BundleConverter::defaultLookup(*gl.renderer));
        converter.convert(dir / "chain_battle.tlb");
        for (int frame = 0; frame < 4 && !converter.bundle(); ++frame) {
            converter.advanceTime(1.0 / 30);
        }
        bundle = converter.bundle();
        ASSERT_TRUE(bundle);
    }

    // Moves the clock on by whole frames of 1/30 s: the scheduler, then the stage's clips.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            juggler.advanceTime(1.0 / 30);
            stage->advanceTime(1.0 / 30);
        }
    }

    engine::testing::GlTestContext gl;
    vesk::testing::TempDirectory dir{"battle-hud"};
    std::shared_ptr<engine::TimelineBundle> bundle;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::Juggler juggler;
    engine::ScheduleGroup schedule{juggler};
};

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
