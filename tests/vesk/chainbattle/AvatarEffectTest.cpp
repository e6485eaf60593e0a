/*
 * Plays effects from one avatar effect project on the battle stage and checks their life from
 * creation to disposal. Each effect is given a start and an end label, is added to the stage,
 * plays that range a single time and then leaves by itself. The project comes from the fixture's
 * helper, and the juggler and renderer handed over with it belong to the stage.
 */
#include "vesk/chainbattle/ChainBattleAvatarEffect.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "BattleStage.hpp"
#include "support/PlainProject.hpp"

namespace vesk::chainbattle {
namespace {

class AvatarEffectTest : public testing::BattleStage {
protected:
    std::shared_ptr<sspjplayer::Project> project()
    {
        auto loaded = vesk::testing::loadPlainProjects(juggler, *gl.renderer,
                                                       {{"sspj/battle/avatar_effect.ssae", "AVATAR_EFFECT"}});
        return loaded.at("AVATAR_EFFECT");
    }
};

TEST_F(AvatarEffectTest, EachEffectPlaysItsRangeOnceAndLeaves)
{
    const auto shared = project();
    const sspjplayer::AnimePlayerContext context{&juggler, gl.renderer.get()};
    const auto first = ChainBattleAvatarEffect::createEffect(shared, context, "avatar_eff_nor_atc_ch04_start",
                                                             "avatar_eff_nor_atc_ch04_end");
    const auto second =
        ChainBattleAvatarEffect::createEffect(shared, context, "avatar_eff_atk_start", "avatar_eff_atk_end");
    EXPECT_NE(first, second);
    EXPECT_EQ(first->player()->anime()->name(), "battle") << "the pack's first anime";
    EXPECT_FALSE(first->player()->isRepeatMode());
    stage->addChild(first);
    stage->addChild(second);
    // Both effects are still on the stage after 4 frames and gone after 14, so each range ends
    // somewhere in between.
    frames(4);
    EXPECT_EQ(stage->numChildren(), 2U);
    frames(10);
    EXPECT_EQ(stage->numChildren(), 0U);
    EXPECT_TRUE(first->disposed());
    EXPECT_TRUE(second->disposed());
}

TEST_F(AvatarEffectTest, AMissingLabelIsNamed)
{
    // The effect is made outside EXPECT_THROW, so a project that fails to load fails the test
    // instead of passing for the missing label.
    const auto effect = ChainBattleAvatarEffect::create(project(), {&juggler, gl.renderer.get()});
    EXPECT_THROW(effect->start("avatar_eff_nor_atc_ch09_start", "avatar_eff_nor_atc_ch09_end"),
                 std::exception);
}

} // namespace
} // namespace vesk::chainbattle
