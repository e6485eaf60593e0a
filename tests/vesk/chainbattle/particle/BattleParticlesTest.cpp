#include "vesk/chainbattle/particle/AttackGaugeParticleSystem.hpp"
#include "vesk/chainbattle/particle/AttackParticleSystem.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"

#include "engine/app/Error.hpp"

#include "../BattleStage.hpp"
#include "support/FakeAssets.hpp"
#include "RadialEmitter.hpp"

namespace vesk::chainbattle {
namespace {

using testing::RADIAL;

class BattleParticlesTest : public testing::BattleStage {
protected:
    BattleParticlesTest()
    {
        for (const char* name :
             {"attack_particle_system", "battle_sphere_eff_white01", "battle_sphere_eff_white02"}) {
            files->add(std::string("particle/") + name + ".xml", RADIAL);
            assets->enqueueWithName(std::string("particle/") + name + ".xml", std::nullopt, nullptr);
        }
        files->add("particle/broken.xml",
                   "<particleEmitterConfig><maxParticles value=\"-4\"/></particleEmitterConfig>");
        assets->enqueueWithName(std::string("particle/broken.xml"), std::nullopt, nullptr);
        assets->loadQueue({});
    }
    // Frames until the emitter has left its parent, at most 10 s.
    double secondsUntilGone(const engine::DisplayObject& emitter)
    {
        for (int frame = 1; frame <= 300; ++frame) {
            frames(1);
            if (!emitter.parentRaw()) {
                return frame / 30.0;
            }
        }
        return -1;
    }

    std::shared_ptr<vesk::testing::FakeFiles> files = std::make_shared<vesk::testing::FakeFiles>();
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    utils::GameUtil::RandomSource random = [] { return 0.25; };
};

TEST_F(BattleParticlesTest, TheLevelSetsTheRadialParametersUpToTwenty)
{
    struct Row {
        int level, maxParticles;
        double maxRadius, startSizeVariance, endSizeVariance, minRadiusVariance;
    };
    for (const auto& row :
         {Row{1, 25, 5, 55, 75, 15}, Row{20, 500, 100, 150, 170, 300}, Row{25, 500, 100, 150, 170, 300}}) {
        const auto burst = AttackParticleSystem::create(*assets, *bundle(), ColorSphereType::Pink, schedule,
                                                        random, row.level);
        const auto& config = burst->system().config();
        EXPECT_EQ(config.maxParticles, row.maxParticles) << row.level;
        EXPECT_EQ(config.maxRadius, row.maxRadius) << row.level;
        EXPECT_EQ(config.maxRadiusVariance, row.maxRadius) << row.level;
        EXPECT_EQ(config.minRadiusVariance, row.minRadiusVariance) << row.level;
        EXPECT_EQ(config.startSizeVariance, row.startSizeVariance) << row.level;
        EXPECT_EQ(config.endSizeVariance, row.endSizeVariance) << row.level;
        EXPECT_EQ(config.lifespan, 1.5) << "the rest comes from the file";
    }
}

TEST_F(BattleParticlesTest, BurstsLeaveFourSecondsAfterTheyStopEmitting)
{
    const auto burst =
        AttackParticleSystem::create(*assets, *bundle(), ColorSphereType::Red, schedule, random, 20);
    stage->addChild(burst);
    burst->play();
    frames(3);
    EXPECT_GT(burst->numParticles(), 0U);
    EXPECT_NEAR(secondsUntilGone(*burst) + 0.1, 4.5, 0.05);
    EXPECT_TRUE(burst->disposed());

    const auto skill =
        AttackParticleSystem::create(*assets, *bundle(), ColorSphereType::Red, schedule, random, 20);
    stage->addChild(skill);
    skill->play2();
    EXPECT_NEAR(secondsUntilGone(*skill), 5.0, 0.05);
    frames(1);
    EXPECT_EQ(schedule.size(), 0U) << "nothing left on the scheduler";
}

TEST_F(BattleParticlesTest, GaugeTrailsEmitUntilDisposed)
{
    const auto trail = AttackGaugeParticleSystem::create(*assets, *bundle(), schedule, random);
    const auto burst = AttackGaugeParticleSystem2::create(*assets, *bundle(), schedule, random);
    EXPECT_EQ(trail->texture(), bundle()->regionTexture("battle_sphere_eff_white01_tex"));
    EXPECT_EQ(burst->texture(), bundle()->regionTexture("battle_sphere_eff_white02_tex"));
    stage->addChild(trail);
    trail->play();
    frames(300);
    EXPECT_TRUE(trail->system().emitting());
    trail->dispose();
    frames(1);
    EXPECT_EQ(schedule.size(), 0U);
}

TEST_F(BattleParticlesTest, MissingOrMalformedConfigurationsNameTheProblem)
{
    const auto empty = std::make_shared<vesk::testing::FakeAssets>(files, nullptr);
    try {
        static_cast<void>(AttackGaugeParticleSystem::create(*empty, *bundle(), schedule, random));
        FAIL();
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Particle configuration not loaded: battle_sphere_eff_white01");
    }
    try {
        static_cast<void>(BattleParticleSystem::textureOf(*bundle(), "GreyAttackTex"));
        FAIL();
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Unknown region: chain_battle/GreyAttackTex");
    }
    EXPECT_THROW(static_cast<void>(BattleParticleSystem::configOf(*assets, "broken")), engine::Error);
    EXPECT_THROW(static_cast<void>(AttackParticleSystem::create(*assets, *bundle(), ColorSphereType::Red,
                                                                schedule, random, -1)),
                 engine::Error)
        << "a negative level fails the configuration's own check";
}

} // namespace
} // namespace vesk::chainbattle
