/*
 * Checks how an avatar on the story stage is placed, changes its face, walks, shows effects and is
 * removed. The tests build a controller from an enter node, send it cue nodes and read the results
 * from its walker. Time moves when a test steps the owner's clock, which also drives the effect
 * project, so a walk or an effect can be looked at in mid-course. The face picks the effect, and a
 * walk hides that effect until the avatar arrives.
 */
#include "vesk/adventure/display/AvatarController.hpp"

#include "vesk/adventure/display/WalkerWithEffect.hpp"
#include "vesk/common/avatar/ClothedAvatarProject.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"

#include "support/AvatarScene.hpp"
#include "support/PlainProject.hpp"
#include "vesk/adventure/display/ActorFixture.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace vesk::adventure::display {
namespace {

class AvatarControllerTest : public ::testing::Test {
protected:
    // The members declared below are already built when this body runs. "hero" gets a dressed
    // avatar here, while "ghost" is defined in the scenario but has no entry in the map, which
    // gives the bad-ref test its missing-avatar case.
    AvatarControllerTest()
    {
        owner.fakeAssets().addAllProject(
            {{common::Projects::AVATAR_EFFECT().id,
              vesk::testing::loadPlainProject(owner.clock, *gl.renderer, "adventure/cast/avatar_effect.ssae",
                                              common::Projects::AVATAR_EFFECT().id)}});
        owner.avatars["hero"] = std::make_shared<common::ClothedAvatarProject>(
            vesk::testing::avatar::buildBase(textures, true), 1, nullptr, nullptr,
            std::make_shared<sspjplayer::LoaderContext>());
    }

    std::unique_ptr<AvatarController> enter(const std::string& ref = "hero")
    {
        scenario::EnterAvatarNode node;
        node.ref = ref;
        // Two labels, so that a test can tell that the first one becomes the face on entering.
        node.labels = {"smile_start", "anger"};
        node.x = 320;
        node.y = 900;
        return std::make_unique<AvatarController>(owner, node, owner.layer);
    }
    // With x and y left at -1 the avatar stays where it stands, and an empty label keeps the face
    // it has.
    static scenario::CueAvatarNode cue(const std::string& label, int x = -1, int y = -1, double duration = 0)
    {
        scenario::CueAvatarNode node;
        node.ref = "hero";
        node.label = label;
        node.x = x;
        node.y = y;
        node.duration = duration;
        return node;
    }
    static bool effectShows(const WalkerWithEffect& walker)
    {
        return walker.effect()->visible() && walker.effect()->isPlaying();
    }

    // The order matters: members are destroyed in reverse, so the owner and its avatars go before
    // the textures and the GL context.
    engine::testing::GlTestContext gl{64, 64};
    sspjplayer::RendererTextureBackend textures{*gl.renderer};
    testsupport::FixtureOwner owner{"<scenario><defs><avatar id='hero' characterId='1'/><avatar id='ghost' "
                                    "characterId='2'/><cast id='mika' src='c.ssae'/></defs></scenario>",
                                    gl.renderer.get()};
};

TEST_F(AvatarControllerTest, ItStandsAtItsPointWithTheFirstLabelAsItsFace)
{
    const auto avatar = enter();
    const auto& walker = *avatar->walker();
    EXPECT_EQ(avatar->id(), "hero");
    EXPECT_FLOAT_EQ(walker.scaleX(), 1.6F);
    EXPECT_FLOAT_EQ(walker.scaleY(), 1.6F);
    EXPECT_EQ(walker.x(), 320);
    EXPECT_EQ(walker.y(), 900);
    EXPECT_EQ(walker.frameLabel(), "smile_start");
    EXPECT_FALSE(walker.clipRect()) << "made without clipping";
    EXPECT_FALSE(walker.isWalking());
    EXPECT_FALSE(walker.effect()->visible()) << "no effect for a smile";
    ASSERT_EQ(owner.layer->numChildren(), 1U);
    EXPECT_EQ(walker.childAt(walker.numChildren() - 1), walker.effect()) << "the effect on top";
}

TEST_F(AvatarControllerTest, ACueWithALabelOnlyChangesTheFaceAndAWalkEndsWithItsEffect)
{
    const auto avatar = enter();
    const auto& walker = *avatar->walker();
    avatar->cue(cue("anger"));
    EXPECT_EQ(walker.frameLabel(), "anger");
    EXPECT_FALSE(walker.isWalking());
    EXPECT_EQ(walker.x(), 320);
    EXPECT_TRUE(effectShows(walker));

    avatar->cue(cue("", 100, 500, 2));
    EXPECT_TRUE(walker.isWalking());
    EXPECT_FALSE(walker.effect()->visible()) << "hidden during a walk";
    owner.step(1.0);
    EXPECT_TRUE(walker.isWalking());
    // After one of the two seconds x has covered half of the way from 320 to 100: 320 - 220 / 2 =
    // 210.
    EXPECT_NEAR(walker.x(), 210, 0.5);
    owner.step(1.0);
    EXPECT_FALSE(walker.isWalking());
    EXPECT_EQ(walker.x(), 100);
    EXPECT_EQ(walker.y(), 500);
    EXPECT_TRUE(effectShows(walker)) << "anger again on arrival";
    const int frame = walker.effect()->currentFrame();
    EXPECT_GE(frame, 8);
    EXPECT_LE(frame, 12);
    // Sixty frames are one second, enough for a one-time effect such as surprise to stop, as the
    // next test shows.
    owner.frames(60);
    EXPECT_TRUE(effectShows(walker)) << "the anger effect repeats";
}

TEST_F(AvatarControllerTest, FacesPickTheirEffects)
{
    struct Case {
        const char* face;
        bool shows;
        bool repeats;
    };
    // Each round enters a new avatar, so no effect carries over from the face before. wait_start
    // has no effect: it must be neither visible nor playing, and still not play a second later.
    for (const Case c :
         {Case{"surprise", true, false}, Case{"despair", true, true}, Case{"impatience", true, true},
          Case{"love", true, true}, Case{"wait_start", false, false}}) {
        SCOPED_TRACE(c.face);
        const auto avatar = enter();
        const auto& walker = *avatar->walker();
        avatar->cue(cue(c.face));
        EXPECT_EQ(walker.effect()->visible(), c.shows);
        EXPECT_EQ(walker.effect()->isPlaying(), c.shows);
        owner.frames(60);
        EXPECT_EQ(walker.effect()->isPlaying(), c.repeats) << "once, or repeating";
    }
}

TEST_F(AvatarControllerTest, WalksOfNoLengthArriveAtTheNextFrame)
{
    // NaN is false in every ordered comparison, so a check like duration <= 0 would let it
    // through. It must end the walk on the first frame just as zero and a negative length do.
    for (const double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(duration);
        const auto avatar = enter();
        avatar->cue(cue("", 10, 20, duration));
        owner.frames(1);
        EXPECT_FALSE(avatar->walker()->isWalking());
        EXPECT_EQ(avatar->walker()->x(), 10);
        EXPECT_EQ(avatar->walker()->y(), 20);
    }
}

TEST_F(AvatarControllerTest, BadRefsFailWithTheirTextsAndDisposeIsOnce)
{
    // "nobody" is not defined at all and "mika" is defined as a cast, not an avatar, so both give
    // the same text. "ghost" is an avatar, but the owner returns null for its dressed project.
    for (const auto& [ref, error] :
         {std::pair{"nobody", "enterAvatarタグのref属性が未定義のidを参照しています: nobody"},
          std::pair{"mika", "enterAvatarタグのref属性が未定義のidを参照しています: mika"},
          std::pair{"ghost", "着せ替え後のアバターが見つかりません: ghost"}}) {
        SCOPED_TRACE(ref);
        try {
            (void)enter(ref);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        EXPECT_EQ(owner.layer->numChildren(), 0U);
    }
    const auto avatar = enter();
    avatar->dispose();
    avatar->dispose();
    // A cue after disposal must do nothing: it may not throw or put the walker back on the layer.
    avatar->cue(cue("anger", 1, 1, 1));
    EXPECT_EQ(owner.layer->numChildren(), 0U);
}

} // namespace
} // namespace vesk::adventure::display
