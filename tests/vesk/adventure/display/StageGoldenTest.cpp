// The story stage drawn headless: two casts (the second silhouetted), a dressed avatar with its
// anger effect, and a white fade about half opaque, kept as a golden picture.

#include "vesk/adventure/display/AvatarController.hpp"
#include "vesk/adventure/display/CastController.hpp"
#include "vesk/adventure/display/TransitionPlayer.hpp"
#include "vesk/adventure/display/WalkerWithEffect.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Quad.hpp"

#include "support/AvatarScene.hpp"
#include "support/GoldenImage.hpp"
#include "support/PlainProject.hpp"
#include "vesk/adventure/display/ActorFixture.hpp"

#include <gtest/gtest.h>

namespace vesk::adventure::display {
namespace {

// Builds the whole scene from real controllers and compares one rendered frame with a stored
// picture. Any change to positions, scale, drawing order or the time stepped below changes the
// result.
TEST(StageGoldenTest, CastsAnAvatarWithItsEffectAndAHalfDoneWhiteFade)
{
    engine::testing::GlTestContext gl{200, 300};
    sspjplayer::RendererTextureBackend textures{*gl.renderer};
    testsupport::FixtureOwner owner{
        "<scenario><defs><cast id='mika' src='cast.ssae'/><cast id='ren' src='cast.ssae'/>"
        "<avatar id='hero' characterId='1'/></defs></scenario>",
        gl.renderer.get()};
    // One project serves both cast ids, so the two figures differ only by position and filter.
    const auto cast =
        vesk::testing::loadPlainProject(owner.clock, *gl.renderer, "adventure/cast/cast.ssae", "cast");
    owner.fakeAssets().addAllProject(
        {{"mika", cast},
         {"ren", cast},
         {common::Projects::AVATAR_EFFECT().id,
          vesk::testing::loadPlainProject(owner.clock, *gl.renderer, "adventure/cast/avatar_effect.ssae",
                                          common::Projects::AVATAR_EFFECT().id)}});
    // The dressed avatar is handed to the owner directly under the id its enter node refers to. It
    // is built on the test base, with character id 1 as in the declaration.
    owner.avatars["hero"] = std::make_shared<common::ClothedAvatarProject>(
        vesk::testing::avatar::buildBase(textures, true), 1, nullptr, nullptr,
        std::make_shared<sspjplayer::LoaderContext>());

    auto stage = std::make_shared<engine::Stage>(200, 300);
    stage->addChild(std::make_shared<engine::Quad>(200, 300, 0x6080A0));
    stage->addChild(owner.screen);
    // Added to the screen after what it already holds, so the fade is drawn over it.
    auto transitions = std::make_shared<engine::DisplayObjectContainer>();
    owner.screen->addChild(transitions);

    // Enters one cast at the given x and enlarges it four times. The caller keeps the returned
    // controller in a local until the picture has been taken.
    const auto enter = [&](const std::string& ref, int x, const std::string& filter) {
        scenario::EnterNode node;
        node.ref = ref;
        node.anime = "normal";
        node.labels = {"a"};
        node.x = x;
        node.y = 20;
        node.filter = filter;
        auto controller =
            std::make_unique<CastController>(owner, node, std::vector<std::string>{"normal"}, owner.layer);
        controller->player()->setScale(4);
        return controller;
    };
    const auto mika = enter("mika", 10, "");
    const auto ren = enter("ren", 110, CastController::FILTER_SILHOUETTE);

    scenario::EnterAvatarNode hero;
    hero.ref = "hero";
    hero.labels = {"anger"};
    hero.x = 100;
    hero.y = 260;
    const AvatarController avatar(owner, hero, owner.layer);

    TransitionPlayer fade(owner, {"white-out", 1.0}, transitions);
    fade.play();
    // A fifth of the one-second fade. On a cubic ease-out the cover's alpha is 1 + (0.2 - 1)^3 =
    // 0.488, which is the half-done state in the picture.
    owner.step(0.2);

    // Checked before the comparison, so a missing effect is reported as such and not just as a
    // picture that differs.
    ASSERT_TRUE(avatar.walker()->effect()->visible());
    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "adventure/golden/stage.png",
                                       "vesk_adventure_stage");
}

} // namespace
} // namespace vesk::adventure::display
