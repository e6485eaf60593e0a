/*
 * Checks how a cast member on the story stage plays its labels, obeys cues, wears the silhouette
 * filter and leaves. The fixture loads one project under the id "mika" and drives it by the
 * owner's clock, so tests can compare exact frame numbers. A controller puts its player on the
 * owner's layer, and the layer's child count shows whether leaving, disposal or a failed
 * construction left something behind. Exits finish on a later clock step, so the tests also cover
 * what happens between the call and that step.
 */
#include "vesk/adventure/display/CastController.hpp"

#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "engine/display/ColorMatrixFilter.hpp"
#include "engine/display/GlTestContext.hpp"

#include "support/PlainProject.hpp"
#include "vesk/adventure/display/ActorFixture.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vesk::adventure::display {
namespace {

// "mika" has a loaded project, "ghost" is defined without one, and "spark" is an animation instead
// of a cast. The bad-ref test needs all three.
const std::string kDefs = "<cast id='mika' src='cast.ssae'/><cast id='ghost' src='ghost.ssae'/>"
                          "<animation id='spark' src='spark.ssae'/>";

class CastControllerTest : public ::testing::Test {
protected:
    CastControllerTest()
    {
        owner.fakeAssets().addAllProject(
            {{"mika", vesk::testing::loadPlainProject(owner.clock, *gl.renderer, "adventure/cast/cast.ssae",
                                                      "mika")}});
    }

    std::unique_ptr<CastController> enter(const std::string& labels, bool loop,
                                          const std::string& filter = {})
    {
        scenario::EnterNode node;
        node.ref = "mika";
        node.anime = "normal";
        node.labels = split(labels);
        node.loop = loop;
        node.x = 100;
        node.y = 200;
        node.filter = filter;
        // The two names are the animes this controller may play; a cue for another one, such as
        // "wave", fails.
        return std::make_unique<CastController>(owner, node, std::vector<std::string>{"normal", "talk"},
                                                owner.layer);
    }
    // Each character except a space becomes a label of its own, so "a b" gives {"a", "b"} and ""
    // gives no labels, which plays the whole anime. Labels longer than one letter can't be written
    // this way.
    static std::vector<std::string> split(const std::string& labels)
    {
        std::vector<std::string> out;
        for (const char c : labels) {
            if (c != ' ') {
                out.emplace_back(1, c);
            }
        }
        return out;
    }
    // The frames shown during the next `frames` frames of 1/30 s.
    std::vector<int> play(const CastController& cast, int frames)
    {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            // The clock steps before the frame is read, so a cast that starts on frame 0 gives 1
            // as its first value.
            owner.step(1.0 / 30);
            shown.push_back(cast.player()->currentFrame());
        }
        return shown;
    }

    engine::testing::GlTestContext gl{64, 64};
    testsupport::FixtureOwner owner{"<scenario><defs>" + kDefs + "</defs></scenario>", gl.renderer.get()};
};

TEST_F(CastControllerTest, ItPlaysItsLabelsInTurnAndRepeatsTheLastInLoopMode)
{
    struct Case {
        const char* labels;
        bool loop;
        bool cueWithoutLoop;
        std::vector<int> settled; // the frames shown once the labels have played
    };
    // Label a starts at frame 0, b at 4, and the anime ends at 7. Without loop the cast rests on
    // 7. With loop it repeats the last label's range, 4 to 7 for "a b", or all of 0 to 7 when
    // there are no labels.
    const Case cases[] = {
        {"a b", false, false, {7}},
        {"a b", true, false, {4, 5, 6, 7}},
        {"", true, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"", false, false, {7}},
        {"b", true, true, {7}}, // a cue without "loop" ends the loop mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.labels) + (c.loop ? " loop" : ""));
        const auto cast = enter(c.labels, c.loop);
        EXPECT_EQ(cast->id(), "mika");
        EXPECT_EQ(cast->player()->x(), 100);
        EXPECT_EQ(cast->player()->y(), 200);
        EXPECT_FALSE(cast->player()->touchable());
        const std::vector<int> first = play(*cast, 8);
        if (std::string(c.labels) == "a b") {
            // A range ends on the next label's frame, where the next range starts.
            EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 4, 5, 6, 7})) << "a's range, then b's";
        }
        if (c.cueWithoutLoop) {
            scenario::CueNode cue;
            cue.ref = "mika";
            cast->cue(cue);
        }
        const std::vector<int> later = play(*cast, 40);
        // The first 10 of the 40 frames are dropped so that a run still under way can finish. The
        // set keeps each frame of the other 30 once and in ascending order, so it shows which
        // frames appear but not in what order.
        const std::set<int> seen(later.begin() + 10, later.end());
        EXPECT_EQ(std::vector<int>(seen.begin(), seen.end()), c.settled);
    }
}

TEST_F(CastControllerTest, ACueSwitchesTheAnimeAndALabelOrFailsOnAnAnimeNotLoaded)
{
    const auto cast = enter("a", false);
    (void)play(*cast, 10);
    scenario::CueNode cue;
    cue.ref = "mika";
    cue.anime = "talk";
    cue.labels = {"b"};
    cast->cue(cue);
    EXPECT_EQ(cast->player()->anime()->name(), "talk");
    // The cue takes effect at once: b's first frame shows before the clock moves again.
    EXPECT_EQ(cast->player()->currentFrame(), 4);
    EXPECT_EQ(play(*cast, 10).back(), 7);

    cue.anime = "wave";
    try {
        cast->cue(cue);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "cueタグのanime属性がロードされていないアニメを参照しています: wave");
    }
}

TEST_F(CastControllerTest, TheSilhouetteComesAndGoesWithTheFilterOfACue)
{
    const auto cast = enter("a", false, CastController::FILTER_SILHOUETTE);
    const auto filter = std::dynamic_pointer_cast<engine::ColorMatrixFilter>(cast->player()->filter());
    ASSERT_TRUE(filter);
    // The expected matrix comes from the same filter class with brightness at -1, so no matrix
    // numbers are written out here.
    engine::ColorMatrixFilter black;
    black.adjustBrightness(-1);
    EXPECT_EQ(filter->matrix(), black.matrix());
    EXPECT_FLOAT_EQ(cast->player()->alpha(), 1) << "a silhouette does not fade in";

    // The node has no ref: the controller is called directly and applies the cue without one. An
    // empty filter means no change, so taking the silhouette off needs FILTER_NONE.
    scenario::CueNode cue;
    cast->cue(cue);
    EXPECT_TRUE(cast->isSilhouette()) << "a cue without a filter keeps it";
    cue.filter = CastController::FILTER_NONE;
    cast->cue(cue);
    EXPECT_FALSE(cast->player()->filter());
    EXPECT_FALSE(cast->isSilhouette());
    cue.filter = CastController::FILTER_SILHOUETTE;
    cast->cue(cue);
    EXPECT_TRUE(cast->player()->filter());
}

TEST_F(CastControllerTest, EnterShowsFromTheNextFrameAndExitsFreeThePlayer)
{
    const auto normal = enter("a", false);
    EXPECT_FLOAT_EQ(normal->player()->alpha(), 0);
    owner.frames(1);
    EXPECT_FLOAT_EQ(normal->player()->alpha(), 1);
    normal->exit({"mika"});
    ASSERT_TRUE(normal->player());
    owner.frames(1);
    EXPECT_FALSE(normal->player()) << "freed one frame later";

    const auto silhouette = enter("a", false, CastController::FILTER_SILHOUETTE);
    // A weak pointer watches the player without keeping it alive, which a shared one would do.
    const std::weak_ptr<sspjplayer::AnimePlayer> shadow = silhouette->player();
    silhouette->exit({"mika"});
    EXPECT_FALSE(shadow.lock()->visible()) << "hidden at once";
    // The same cast enters again while the old one is leaving.
    const auto again = enter("b", false);
    // The leaving silhouette and the new cast. The player of the first cast is already off the
    // layer, though its controller still exists.
    EXPECT_EQ(owner.layer->numChildren(), 2U);
    // A silhouette's player stays for about 0.2 s after the exit: it is still there at 0.19 s and
    // gone at 0.19 + 0.02 = 0.21 s.
    owner.step(0.19);
    EXPECT_TRUE(silhouette->player());
    owner.step(0.02);
    EXPECT_FALSE(silhouette->player());
    EXPECT_TRUE(shadow.expired() || shadow.lock()->isDisposed());
    EXPECT_EQ(owner.layer->numChildren(), 1U);
    EXPECT_EQ(owner.layer->childAt(0), again->player());

    // Disposed while its exit fade runs, twice: nothing calls back.
    again->exit({"mika"});
    again->dispose();
    again->dispose();
    // Twenty frames are a third of a second, longer than even a silhouette's exit takes, so a
    // callback left on the clock would have run by now.
    owner.frames(20);
    EXPECT_EQ(owner.layer->numChildren(), 0U);
}

TEST_F(CastControllerTest, ADisposalInsideItsOwnEndIsQuiet)
{
    auto cast = enter("a", false);
    // The listener destroys the controller while its player is still sending END, so the code that
    // runs after the event must not touch the controller again.
    const auto handle =
        cast->player()->addEventListener(sspjplayer::AnimePlayer::END, [&](engine::Event&) { cast.reset(); });
    // Half a second is 15 frames of the anime, more than its whole length, so END is sure to have
    // come.
    owner.frames(30);
    EXPECT_FALSE(cast);
    EXPECT_EQ(owner.layer->numChildren(), 0U);
}

TEST_F(CastControllerTest, BadRefsFailWithTheirTextsAndAddNothing)
{
    struct Case {
        const char* ref;
        const char* anime;
        std::vector<std::string> labels;
        const char* error;
    };
    const Case cases[] = {
        {"nobody", "normal", {}, "enterタグのref属性が未定義のidを参照しています: nobody"},
        {"spark", "normal", {}, "enterタグのref属性が未定義のidを参照しています: spark"},
        {"ghost", "normal", {}, "enterタグのref属性がロードされていないidを参照しています: ghost"},
        {"mika", "wave", {}, "firstAnime not found: wave"},
        {"mika", "normal", {"zz"}, "Label not found: zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        scenario::EnterNode node;
        node.ref = c.ref;
        node.anime = c.anime;
        node.labels = c.labels;
        try {
            // When a constructor throws, the object's destructor does not run, so the constructor
            // itself must leave the layer empty on each of these failures.
            CastController cast(owner, node, {"normal", "talk"}, owner.layer);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_EQ(owner.layer->numChildren(), 0U);
    }
}

} // namespace
} // namespace vesk::adventure::display
