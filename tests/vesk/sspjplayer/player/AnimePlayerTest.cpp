/*
 * Runs an AnimePlayer on the harness's juggler, tick by tick or in one late jump, and checks which
 * frames it draws, when END is sent and what state is left. A test starts an animation first and
 * sets a label range afterwards, because range calls fail while there is no current animation.
 * Some tests draw chosen frames directly instead, on packs generated as XML and added to the
 * project, to check part order and restarts. Others dispose or restart the player from inside its
 * own events, when its tick is still running.
 */
#include "vesk/sspjplayer/player/AnimePlayer.hpp"

#include "vesk/sspjplayer/data/Anime.hpp"
#include "vesk/sspjplayer/data/AnimePack.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "PlayerHarness.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vesk::sspjplayer::test {
namespace {

class AnimePlayerTest : public PlayerHarness {
protected:
    std::shared_ptr<AnimePlayer> started(const std::string& anime = "main")
    {
        auto player = makePlayer();
        player->start("player", anime);
        return player;
    }

    // The frames drawn over n ticks, read after each tick.
    std::vector<int> trace(AnimePlayer& player, int n)
    {
        std::vector<int> seen;
        for (int i = 0; i < n; ++i) {
            // The tick comes before the read, so the frame that is current when trace is called is
            // not in the result.
            frames(1);
            seen.push_back(player.currentFrame());
        }
        return seen;
    }
};

// One range set up on a fresh player. The length of frames is also the number of ticks to run, and
// ends is the number of END events seen by then.
struct RangeCase {
    const char* name;
    std::function<void(AnimePlayer&)> setUp;
    std::vector<int> frames;
    int ends;
};

TEST_F(AnimePlayerTest, LabelRangesStepAndEndAsConfigured)
{
    // A label-to-label range ends at the end label's frame plus the offset, minus one. With "_end"
    // on 59, offset 0 stops at 58. "mid" is on 10, so start offset -20 gives -10, which is raised
    // to 0, and end offset 1 gives 10. "_start" to "_start" with offset 0 would end at -1 and
    // plays like offset 1, as the single frame 0. repeatLabel differs: it includes the next
    // label's own frame, so "_start" runs 0 to 10, and the last label repeats its one frame.
    // Repeating ranges send no END here.
    const std::vector<RangeCase> cases{
        {"repeat label to the next label's own frame",
         [](AnimePlayer& p) { p.repeatLabel("_start"); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1},
         0},
        {"repeat label on the last frame", [](AnimePlayer& p) { p.repeatLabel("_end"); }, {59, 59, 59}, 0},
        {"_start to _start, offset 0",
         [](AnimePlayer& p) { p.playLabel2Label("_start", "_start"); },
         {0, 0},
         1},
        {"_start to _start, offset 1",
         [](AnimePlayer& p) { p.playLabel2Label("_start", "_start", nullptr, 0, 1); },
         {0, 0},
         1},
        {"_start to _end stops before the last frame",
         [](AnimePlayer& p) { p.playLabel2Label("mid", "_end"); },
         {11, 12},
         0},
        {"negative start offset starts at 0",
         [](AnimePlayer& p) { p.repeatLabel2Label("mid", -20, "mid", 1); },
         {1, 2},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = started();
        int ends = 0;
        // Listening starts before the range is set, so an END sent by the range call itself would
        // be counted too.
        const auto handle = player->addEventListener(AnimePlayer::END, [&](engine::Event&) { ++ends; });
        c.setUp(*player);
        EXPECT_EQ(trace(*player, static_cast<int>(c.frames.size())), c.frames);
        EXPECT_EQ(ends, c.ends);
        // The cases share one juggler, so a player left alive would go on running during the next
        // case.
        player->dispose();
    }
}

TEST_F(AnimePlayerTest, OneShotEndDrawsTheEndFrameAndStopsBeforeEnd)
{
    auto player = started();
    player->playLabel2Label("_start", "_end");
    // 59 + 0 - 1: without an end offset the label's own frame is left out.
    EXPECT_EQ(player->timeController()->clipping()->end, 58);
    // This range replaces the one above. Offset 1 brings frame 59 back in.
    player->playLabel2Label("late", "_end", nullptr, 0, 1);
    // Both start with values the checks below reject, so the test fails if END never comes.
    bool playingAtEnd = true;
    int frameAtEnd = -1;
    // The state is read while END is being sent: the last frame must already be drawn and the
    // player stopped by then, so that a listener can start something new.
    const auto handle = player->addEventListener(AnimePlayer::END, [&](engine::Event&) {
        playingAtEnd = player->isPlaying();
        frameAtEnd = player->currentFrame();
    });
    frames(40);
    EXPECT_FALSE(playingAtEnd);
    EXPECT_EQ(frameAtEnd, 59);
}

TEST_F(AnimePlayerTest, LoopNumTwoPlaysThreeTimesThenEnds)
{
    auto player = started();
    // The loop count says how often the range starts again, so 2 means three passes in all.
    player->setLoopNum(2);
    player->repeatLabel2Label("_start", 0, "_start", 3); // frames 0..2
    int ends = 0;
    const auto handle = player->addEventListener(AnimePlayer::END, [&](engine::Event&) { ++ends; });
    // Frame 0 of the first pass is drawn before the trace begins, which is why the list opens with
    // 1. After the third pass the player does not go back but runs on to frame 3, past the range.
    EXPECT_EQ(trace(*player, 9), (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2, 3}));
    EXPECT_EQ(ends, 1);
}

// Notes each frame it is told to draw and then draws as usual, which shows frames that
// currentFrame cannot, as several may be drawn within one tick.
class CountingPart : public PartAnimePlayer {
public:
    using PartAnimePlayer::PartAnimePlayer;
    void draw(int t) override
    {
        drawn.push_back(t);
        PartAnimePlayer::draw(t);
    }
    std::vector<int> drawn;
};

TEST_F(AnimePlayerTest, DropFrameDrawsOnceForALateTick)
{
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop);
        auto player = makePlayer();
        auto parts = std::make_shared<PartConfigTable>();
        std::shared_ptr<CountingPart> counting;
        (*parts)["rot"] = std::make_shared<PartConfig>();
        (*parts)["rot"]->playerFactory = [&](const PartAnimePlayerParams& params) {
            counting = std::make_shared<CountingPart>(params);
            return counting;
        };
        // The config must be set before start: start builds the parts and calls the factory, and
        // until then counting is null.
        player->setConfig({parts});
        player->start("player", "main");
        player->setDropFrameEnabled(drop);
        // Forgets what start itself drew, so that only the late tick is counted.
        counting->drawn.clear();
        // Five frames of time at 30 fps in a single tick. The tiny extra keeps rounding from
        // leaving the clock just short of the fifth frame.
        juggler_.advanceTime(5.0 / 30.0 + 1e-9);
        // With dropping on, only the frame that is due is drawn. With it off, the frames in
        // between are drawn too, in order.
        EXPECT_EQ(counting->drawn, drop ? std::vector<int>{5} : (std::vector<int>{1, 2, 3, 4, 5}));
        player->dispose();
    }
}

TEST_F(AnimePlayerTest, ResetAnimeLeavesFrameZeroWithoutRangeAndDropFrameOn)
{
    auto player = makePlayer();
    player->startAnimes("player", "main", std::vector<std::string>{"main", "sub"});
    // This and the range below move the player away from the state expected after the reset, so
    // the checks show that resetAnime itself puts it back.
    player->setDropFrameEnabled(false);
    player->repeatLabel("mid");
    frames(3);
    // The animation can be looked up because startAnimes was given both names; the reset changes
    // to it but does not start playing.
    player->resetAnime(player->findLoadedAnime("sub"));
    EXPECT_EQ(player->currentFrame(), 0);
    EXPECT_FALSE(player->timeController()->clipping());
    EXPECT_TRUE(player->dropFrameEnabled());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->getPartByName("fade")->visible());
    EXPECT_TRUE(player->getPartByName("rot")->visible());
}

TEST_F(AnimePlayerTest, ErrorsComeOutExactly)
{
    // This one player goes through all the failed starts and is then started properly further
    // down, so a refused name must leave it usable.
    auto player = makePlayer();
    EXPECT_EQ(messageOf<engine::Error>([&] { player->repeatLabel("x"); }), "No current Anime");
    EXPECT_EQ(messageOf<engine::Error>([&] { player->playLabel("x"); }), "No current Anime");
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { player->start("nope"); }), "AnimePack not found: nope");
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { player->start("player", "nope"); }),
              "Anime not found: nope");
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { player->startAnimes("player", "nope"); }),
              "firstAnime not found: nope");
    // An empty first name skips the check made above, and the names in the list are then checked
    // one by one.
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] {
                  player->startAnimes("player", "", std::vector<std::string>{"main", "gone"});
              }),
              "Anime not found: gone");
    EXPECT_EQ(
        messageOf<engine::Error>([&] { player->startAnimes("player", "", std::vector<std::string>{}); }),
        "No anime loaded");
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { AnimePlayer(nullptr, AnimePlayerContext{&juggler_}); }),
              "project is null");
    // These starts get players of their own, so nothing they may have built before failing is left
    // in the player used below.
    EXPECT_EQ(messageOf<engine::Error>([&] { makePlayer()->start("textchild"); }),
              "parentPlayer not found: 0 from 1");
    // The reader accepts this sort mode, so start is the place where it is refused.
    EXPECT_EQ(messageOf<engine::Error>([&] { makePlayer()->start("player", "zmode"); }),
              "Unsupported sort mode: Z");
    player->start("player", "main");
    // The same call as at the top now gets as far as looking for the label, so its message
    // changes.
    EXPECT_EQ(messageOf<engine::Error>([&] { player->repeatLabel("x"); }), "Label not found: x");
    EXPECT_EQ(messageOf<engine::Error>([&] { (void)player->getLabel("x"); }), "Label not found: x");
    EXPECT_EQ(messageOf<engine::Error>([&] { player->repeatLabel2Label("x", 0, "_end", 0); }),
              "startLabel not found: x");
    EXPECT_EQ(messageOf<engine::Error>([&] { player->playLabel2Label("_start", "y"); }),
              "endLabel not found: y");
    EXPECT_EQ(player->getLabel("mid"), 10);
}

TEST_F(AnimePlayerTest, EndCallbacksRunOnceAtTheNextEnd)
{
    auto player = started();
    std::vector<std::string> calls;
    // Setting another range does not drop a waiting callback. Both wait for the next END and run
    // there in the order they were given.
    player->playLabel2Label("_start", "_start", [&] { calls.push_back("replaced"); });
    player->playLabel2Label("_start", "_start", [&] {
        calls.push_back("a");
        // A callback added while the callbacks are running has to wait for the following END, so
        // "b" is not yet in the list after the first tick.
        player->playLabel2Label("_start", "_start", [&] { calls.push_back("b"); });
    });
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"replaced", "a"}));
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"replaced", "a", "b"}));
    // A range without a callback: END comes again, but callbacks that have run are gone, so the
    // count stays at 3.
    player->playLabel2Label("_start", "_start");
    frames(2);
    EXPECT_EQ(calls.size(), 3U);
}

TEST_F(AnimePlayerTest, DisposingInsideEndStopsTheTick)
{
    auto player = started();
    // With dropping off, the one late tick below has five frames to work through, leaving four to
    // come when the first END arrives.
    player->setDropFrameEnabled(false);
    int ends = 0;
    player->setLoopNum(0);
    player->repeatLabel2Label("_start", 0, "_start", 2); // 0..1, then end on every frame
    const auto handle = player->addEventListener(AnimePlayer::END, [&](engine::Event&) {
        ++ends;
        player->removeFromParent();
        player->dispose();
        // Gives up the test's own pointer while the player is still inside its tick, so the
        // running code cannot rely on the caller to keep the player alive.
        player.reset();
    });
    juggler_.advanceTime(5.0 / 30.0 + 1e-9);
    // Had the tick gone on with its remaining frames, END would have been counted again.
    EXPECT_EQ(ends, 1);
    // Neither the player nor anything nested in it may stay scheduled.
    EXPECT_EQ(juggler_.size(), 0U);
}

TEST_F(AnimePlayerTest, ListenerOfANewCellObjectMayDisposeOrRestartThePlayer)
{
    const std::vector<std::pair<const char*, std::function<void(AnimePlayer&)>>> cases{
        {"dispose", [](AnimePlayer& p) { p.dispose(); }},
        {"restart", [](AnimePlayer& p) { p.start("player", "main"); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        auto player = started();
        player->setDropFrameEnabled(false);
        bool armed = true;
        // "pivot" takes a new cell on frame 2: its new object joins the part while it draws.
        const auto handle = player->addEventListener(engine::DisplayObject::ADDED, [&](engine::Event&) {
            // exchange clears the flag before the action runs, so an ADDED event raised by the
            // restart cannot set off another restart.
            if (std::exchange(armed, false)) {
                action(*player);
            }
        });
        frames(2);
        // Shows that the cell change took place and the listener ran; without this the case could
        // pass with nothing tested.
        EXPECT_FALSE(armed);
        // One more tick after the action, which has to work both on a disposed player and on a
        // rebuilt tree.
        frames(1);
        if (!player->isDisposed()) {
            EXPECT_NE(player->getPartByName("pivot"), nullptr);
            player->dispose();
        }
    }
}

// Six normal parts whose stepped PRIO tracks hold the given (frame, priority) keys.
std::string priorityPack(const std::vector<std::vector<std::pair<int, int>>>& keys)
{
    std::string xml = "<SpriteAnimePack><name>prio</name><Model><partList>";
    // Part i is named "p" plus i, and the tracks further down use the same name to find it. No
    // part has a parent.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        xml += "<value><name>p" + std::to_string(i) + "</name><arrayIndex>" + std::to_string(i) +
               "</arrayIndex><parentIndex>-1</parentIndex><type>normal</type><show>1</show>"
               "<inheritType>self</inheritType><alphaBlendType>mix</alphaBlendType></value>";
    }
    xml += "</partList></Model><animeList><anime><name>main</name><settings><fps>30</fps><frameCount>10"
           "</frameCount><sortMode>prio</sortMode><canvasSize>8 8</canvasSize><pivot>0 0</pivot></settings>"
           "<partAnimes>";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        xml += "<partAnime><partName>p" + std::to_string(i) + "</partName><attributes><attribute tag='PRIO'>";
        // ipType none holds a value until the next key: keys (0, 0) and (4, -1) give 0 on frames 0
        // to 3 and -1 from frame 4.
        for (const auto& [frame, priority] : keys[i]) {
            xml += "<key time='" + std::to_string(frame) + "' ipType='none'><value>" +
                   std::to_string(priority) + "</value></key>";
        }
        xml += "</attribute></attributes></partAnime>";
    }
    return xml + "</partAnimes></anime></animeList></SpriteAnimePack>";
}

TEST_F(AnimePlayerTest, EachFrameLeavesThePartsInAStableSortOfTheirLastOrder)
{
    // One change a frame, a change to a priority others hold, two changes in one frame, and a
    // child moved from outside before a change.
    const pugi::xml_document doc = parseXml(priorityPack({{{0, 0}, {4, -1}},
                                                          {{0, 0}, {1, 5}, {3, 0}},
                                                          {{0, 0}, {5, 7}},
                                                          {{0, 0}, {5, 7}},
                                                          {{0, 0}, {2, 5}},
                                                          {{0, 0}, {6, 3}}}));
    project_->animePacks().push_back(AnimePack::loadXml(doc.document_element()));
    auto player = makePlayer();
    // Keeps the clock out of it, so the only frames drawn are those the test asks for.
    player->setIsAutoPlay(false);
    player->start("prio", "main");
    player->drawFrame(0);
    // Reads the parts in child order, which is the order the player's sorting changes.
    const auto order = [&] {
        std::vector<const PartAnimePlayerBase*> parts;
        for (const auto& child : player->children()) {
            parts.push_back(dynamic_cast<const PartAnimePlayerBase*>(child.get()));
        }
        return parts;
    };
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 6) {
            // Changes the child order from outside just before "p5" gets a new priority, so the
            // player cannot work from an order it remembered.
            player->swapChildrenAt(0, 1);
        }
        // The old order is taken after the swap and before the draw, but sorted only after the
        // draw, because priority() must then give the new frame's values.
        std::vector<const PartAnimePlayerBase*> expected = order();
        player->drawFrame(frame);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto* a, const auto* b) { return a->priority() < b->priority(); });
        EXPECT_EQ(order(), expected);
    }
    std::vector<std::string> names;
    for (const auto* part : order()) {
        names.push_back(part->partName());
    }
    // Frame 1 moves p1 to the back, and frame 2 puts p4 with it at 5, ahead of p1 because it stood
    // ahead before. Frame 3 returns p1 to 0, behind the other zeros: p0 p2 p3 p5 p1 p4. Frame 4
    // leaves that order, frame 5 sends p2 and p3 to the end, and after the swap frame 6 sorts p5
    // (3) between p1 (0) and p4 (5).
    EXPECT_EQ(names, (std::vector<std::string>{"p0", "p1", "p5", "p4", "p2", "p3"}));
    player->dispose();
}

TEST_F(AnimePlayerTest, ASecondStartReplacesTheFirstTree)
{
    const pugi::xml_document doc = parseXml(priorityPack({{{0, 3}}, {{0, 0}, {1, 5}}}));
    project_->animePacks().push_back(AnimePack::loadXml(doc.document_element()));
    auto player = started();
    // A copy of the pointers keeps the old parts alive, so they can still be examined after the
    // second start has dropped them.
    const std::vector<std::shared_ptr<PartAnimePlayerBase>> first = player->partPlayers();
    ASSERT_FALSE(first.empty());
    // Another pack, under the same anime name.
    player->start("prio", "main");
    for (const auto& part : first) {
        EXPECT_TRUE(part->isDisposed());
        EXPECT_EQ(part->parentRaw(), nullptr);
    }
    // Frame 1 is where "p1" changes from 0 to 5, so the new animation's tracks must be in use and
    // not only its part names.
    player->drawFrame(1);
    std::vector<std::pair<std::string, int>> parts;
    for (const auto& child : player->children()) {
        const auto* part = dynamic_cast<const PartAnimePlayerBase*>(child.get());
        ASSERT_NE(part, nullptr);
        parts.emplace_back(part->partName(), part->priority());
    }
    // The exact list also shows that no child of the first tree is left in the player.
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, int>>{{"p0", 3}, {"p1", 5}}));
    player->dispose();
}

TEST_F(AnimePlayerTest, ConfigVisibleFalseSkipsThePart)
{
    // A config with visible false at start means the part is never built. Setting it on a part
    // that already exists hides that part and its children instead.
    auto player = makePlayer();
    auto parts = std::make_shared<PartConfigTable>();
    (*parts)["fade"] = std::make_shared<PartConfig>();
    (*parts)["fade"]->visible = false;
    player->setConfig({parts});
    player->start("player", "main");
    EXPECT_EQ(player->getPartByName("fade"), nullptr);
    // Its children are built without it.
    EXPECT_NE(player->getPartByName("fadeChild"), nullptr);
    // With "fade" built, this alpha is 0.25, its own 0.5 times the parent's 0.5. Without the
    // parent only its own value is left.
    EXPECT_NEAR(player->getPartByName("fadeChild")->alpha(), 0.5, 1e-6);
}

} // namespace
} // namespace vesk::sspjplayer::test
