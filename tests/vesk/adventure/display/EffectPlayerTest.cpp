/*
 * Checks how an effect declared in a scenario's defs becomes an animation on a layer, with an
 * optional sound beside it. The fixture registers one project and one sound under the ids the
 * declarations use and puts a recording backend in the owner's services, so a test can read back
 * what was played. Each test builds a player from a play node, calls play, moves the owner on by
 * frames and then looks at the layer, the player and the sound log. The cases cover the end of a
 * single run, a loop ended by exit, and the errors for references that cannot be resolved.
 */
#include "vesk/adventure/display/EffectPlayer.hpp"

#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/data/Setting.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/sound/Sound.hpp"

#include "support/PlainProject.hpp"
#include "vesk/adventure/display/ActorFixture.hpp"

#include <gtest/gtest.h>

namespace vesk::adventure::display {
namespace {

// Each entry serves one case: mute has no sound, lost_se names a sound that is not registered,
// bare has no animation, and unloaded names an animation that is not registered. The cast gives an
// id that exists but is not an effect.
const std::string kDefs =
    "<effect id='fx'><sound id='se_fx' src='se.mp3'/><animation id='fx_anim' src='a.ssae'/>"
    "</effect>"
    "<effect id='mute'><animation id='fx_anim' src='a.ssae'/></effect>"
    "<effect id='lost_se'><sound id='se_lost' src='x.mp3'/><animation id='fx_anim' src='a.ssae'/>"
    "</effect>"
    "<effect id='bare'><sound id='se_fx' src='se.mp3'/></effect>"
    "<effect id='unloaded'><animation id='fx_gone' src='b.ssae'/></effect>"
    "<cast id='mika' src='cast.ssae'/>";

class EffectPlayerTest : public ::testing::Test {
protected:
    EffectPlayerTest()
    {
        owner.fakeAssets().addAllProject(
            {{"fx_anim", vesk::testing::loadPlainProject(owner.clock, *gl.renderer,
                                                         "adventure/cast/cast.ssae", "fx_anim")}});
        owner.fakeAssets().putSound(
            "se_fx", std::make_shared<engine::Sound>("se_fx", std::vector<std::int16_t>(4410)));
        owner.mutableServices().audio = audio;
    }

    // The filter is filled in on purpose, so a test can show that it does not reach the player.
    static scenario::PlayNode node(const std::string& ref, bool loop)
    {
        scenario::PlayNode play;
        play.ref = ref;
        play.anime = "talk";
        play.loop = loop;
        play.x = 30;
        play.y = 40;
        play.filter = "silhouette";
        return play;
    }

    // Must stay before owner, whose constructor takes the renderer from it.
    engine::testing::GlTestContext gl{64, 64};
    testsupport::FixtureOwner owner{"<scenario><defs>" + kDefs + "</defs></scenario>", gl.renderer.get()};
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
};

TEST_F(EffectPlayerTest, WithoutLoopItFreesItselfAtTheEndAndItsSoundPlaysOnceAtFullVolume)
{
    // The reader has turned sound effects off: the effect's sound does not go through the manager.
    auto setting = std::make_shared<model::Setting>();
    setting->seVolume = 0;
    common::SoundManager::instance().setSetting(setting);
    // The manager gets the same backend as the services, so a sound sent by either route would
    // land in this one log.
    common::SoundManager::instance().setBackend(audio);
    EffectPlayer effect(owner, node("fx", false), owner.layer);
    EXPECT_EQ(effect.id(), "fx");
    effect.play();
    ASSERT_TRUE(effect.player());
    EXPECT_EQ(effect.player()->anime()->name(), "talk");
    EXPECT_EQ(effect.player()->x(), 30);
    EXPECT_EQ(effect.player()->y(), 40);
    EXPECT_FALSE(effect.player()->touchable());
    EXPECT_FALSE(effect.player()->filter()) << "play ignores its filter";
    EXPECT_EQ(owner.layer->numChildren(), 1U);
    ASSERT_EQ(audio->log().size(), 1U);
    EXPECT_EQ(audio->log()[0].sound, "se_fx");
    EXPECT_EQ(audio->log()[0].volume, 1.0);
    EXPECT_EQ(audio->log()[0].startMs, 0.0);
    EXPECT_EQ(audio->log()[0].repeats, 1);
    owner.frames(30);
    EXPECT_FALSE(effect.player());
    EXPECT_EQ(owner.layer->numChildren(), 0U);
    EXPECT_EQ(audio->log().size(), 1U);
    // The manager is a singleton and outlives the test, so both settings are taken back here.
    common::SoundManager::instance().setBackend(nullptr);
    common::SoundManager::instance().setSetting(nullptr);
}

TEST_F(EffectPlayerTest, WithLoopItPlaysUntilExit)
{
    EffectPlayer effect(owner, node("mute", true), owner.layer);
    effect.play();
    // Four times the 30 frames after which the run without a loop had already removed itself.
    owner.frames(120);
    ASSERT_TRUE(effect.player());
    EXPECT_TRUE(effect.player()->isPlaying());
    EXPECT_TRUE(audio->log().empty()) << "no sound child, no sound";
    effect.exit({"mute"});
    // A second exit with the same id has to be harmless.
    effect.exit({"mute"});
    EXPECT_FALSE(effect.player());
    EXPECT_EQ(owner.layer->numChildren(), 0U);
}

TEST_F(EffectPlayerTest, ErrorsCarryTheirTextsAndAddNothing)
{
    struct Case {
        const char* ref;
        const char* error;
    };
    const Case cases[] = {
        {"nothing", "playタグのref属性が未定義のeffect idを参照しています: nothing"},
        {"mika", "playタグのref属性が未定義のeffect idを参照しています: mika"},
        {"lost_se", "effect SEがロードされていません:se_lost"},
        {"bare", "effectタグ(id=bare)にanimationタグが含まれていません"},
        {"unloaded", "指定されたanimation(id=fx_gone)はロードされていません: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        try {
            // Construction and play share the try block, so a case passes whichever of the two
            // throws.
            EffectPlayer effect(owner, node(c.ref, false), owner.layer);
            effect.play();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_EQ(owner.layer->numChildren(), 0U);
        EXPECT_TRUE(audio->log().empty());
    }
}

} // namespace
} // namespace vesk::adventure::display
