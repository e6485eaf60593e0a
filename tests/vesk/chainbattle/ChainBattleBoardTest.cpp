// The puzzle's board: set-up, the frame loop on the logical clock, spawning, kicks and put-backs,
// the special kinds and the board frozen by a chain.

#include "vesk/chainbattle/AttackGauge.hpp"
#include "vesk/chainbattle/ChainBattleHeader.hpp"
#include "vesk/chainbattle/TouchCanvas.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/Image.hpp"

#include "ChainBattleStage.hpp"

namespace vesk::chainbattle {
namespace {

using engine::TouchPhase;

// Adds what is needed to compare whole runs of the board: a snapshot of the physics bodies and a
// run from a fixed seed that checks the board's rules at each step.
class ChainBattleBoardTest : public testing::ChainBattleStage {
protected:
    // The bodies' centres and velocities, in list order.
    [[nodiscard]] std::vector<std::array<float, 4>> bodies() const
    {
        std::vector<std::array<float, 4>> result;
        const auto& space = *puzzle->physicalSpace();
        // The values are read from the physics space and not from the sprites. List order matters,
        // since two snapshots are compared element by element.
        for (const auto& sphere : puzzle->sphereList()) {
            const auto p = space.position(sphere->physicalBody());
            const auto v = space.velocity(sphere->physicalBody());
            result.push_back({p.x, p.y, v.x, v.y});
        }
        return result;
    }
    // Runs a seeded battle for a number of steps at 30 fps, checking the board after each.
    std::vector<std::array<float, 4>> seededRun(std::uint32_t seed, int steps)
    {
        // The seed is set before the turn starts, so a second run with the same seed meets the
        // same draws in the same order.
        random = testing::ScriptedRandom(seed);
        // Small chances let a time or heal sphere turn up now and then, so the run also passes
        // through the limit on special spheres.
        battle->partyBean->timeSphereRatio = 0.002;
        battle->partyBean->healSphereRatio = 0.002;
        startTurn();
        std::size_t before = puzzle->sphereList().size();
        for (int step = 0; step < steps; ++step) {
            frames(1);
            const auto& spheres = puzzle->sphereList();
            EXPECT_LE(spheres.size(), ChainBattle::MAX_SPHERE);
            EXPECT_LE(puzzle->specialSphereList().size(), ChainBattle::MAX_SPECIAL_SPHERE);
            // Below the limit each step adds exactly one sphere. Once the board is full the count
            // is only required to stay within the limit.
            if (before < ChainBattle::MAX_SPHERE) {
                EXPECT_EQ(spheres.size(), before + 1) << step;
            }
            before = spheres.size();
            for (const auto& sphere : spheres) {
                // The bounds, 640 wide and 908 high, are required only of enabled spheres.
                if (sphere->enabled()) {
                    EXPECT_TRUE(sphere->x() >= 0 && sphere->x() <= 640 && sphere->y() >= 0 &&
                                sphere->y() <= 908)
                        << step << ": " << sphere->x() << ", " << sphere->y();
                }
            }
        }
        return bodies();
    }
};

TEST_F(ChainBattleBoardTest, TheSetUpBuildsTheLayersInOrderAndStaysStopped)
{
    makePuzzle();
    // The names are taken in child order, so two swapped layers fail the test even when none is
    // missing.
    std::vector<std::string> names;
    for (const auto& child : puzzle->children()) {
        names.push_back(child->name());
    }
    scene->setName("scene");
    const std::vector<std::string> expected{"",
                                            "BGLayer",
                                            "feverBackLayer",
                                            "chainLayer",
                                            "sphereLayer",
                                            "headerLayer",
                                            "footerLayer",
                                            "effectLayer",
                                            "feverFrontLayer"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(puzzle->children()[0], scene);
    EXPECT_FALSE(puzzle->bgLayer()->touchable());
    EXPECT_FALSE(puzzle->feverFrontLayer()->touchable());
    // The spheres and the touch canvas share the offset of 100, which keeps touches lined up with
    // the spheres. The gauge sits at 1008, that is 100 plus the board's height of 908, just below
    // the board.
    EXPECT_EQ(puzzle->sphereLayer()->y(), 100);
    EXPECT_EQ(puzzle->attackGauge()->parentRaw()->y(), 1008);
    EXPECT_EQ(puzzle->touchCanvas()->parentRaw()->y(), 100);
    EXPECT_EQ(puzzle->bgLayer()->alpha(), 0);
    EXPECT_EQ(vesk::testing::frameOf(*puzzle->lastCount()), "none");
    EXPECT_EQ(puzzle->battleTime(), 10);
    // The single body belongs to no sphere, as the sphere list is still empty.
    EXPECT_EQ(puzzle->physicalSpace()->bodyCount(), 1U);
    EXPECT_EQ(puzzle->header()->hp(), battle->partyBean->hp);
    EXPECT_FALSE(puzzle->isPlay());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"m_011_fade"});
    // Sixty frames pass without the turn being started: nothing may spawn and the scene may not be
    // started.
    frames(60);
    EXPECT_TRUE(puzzle->sphereList().empty());
    EXPECT_EQ(scene->starts, 0);
    // The scene is given the background the asset layer holds under the battle's name: none here.
    EXPECT_EQ(scene->background, nullptr);
}

TEST_F(ChainBattleBoardTest, ASeededRunStaysOnTheBoardAndReplays)
{
    const auto first = seededRun(11, 3000);
    ASSERT_EQ(first.size(), ChainBattle::MAX_SPHERE);
    // The first puzzle is taken off the stage and released before the second run, so that it
    // cannot advance or draw random numbers alongside the replay.
    puzzle->removeFromParent(true);
    puzzle.reset();
    const auto second = seededRun(11, 3000);
    // The floats are compared exactly. Any draw or physics step taken in another order would drift
    // over 3000 steps and show here.
    EXPECT_EQ(first, second);
}

TEST_F(ChainBattleBoardTest, ALostSphereIsPutBackNearTheTopWithItsVelocity)
{
    startTurn();
    frames(1);
    ASSERT_EQ(puzzle->sphereList().size(), 1U);
    const auto sphere = puzzle->sphereList()[0];
    // The puzzle hands out its space as const, so the test casts that away to push the body out to
    // x 1000, well past the board's width of 640.
    auto& space = const_cast<engine::PhysicsSpace&>(*puzzle->physicalSpace());
    space.setPosition(sphere->physicalBody(), {1000, 400});
    space.setVelocity(sphere->physicalBody(), {-30, 10});
    // The step's spawn draws first (kind, colour, x, y), then the sphere's kick and put-back.
    random.script({0.9, 0.9, 0.9, 0.9, /* no kick */ 0.5, /* put back */ 0.25, 0.5});
    frames(1);
    const auto at = space.position(sphere->physicalBody());
    // The draws are spread over a strip near the top: x runs from 100 to 540 and y from 50 to 100.
    // With 0.25 and 0.5 the sphere lands at 210, 75.
    EXPECT_FLOAT_EQ(at.x, 100 + 0.25 * 440);
    EXPECT_FLOAT_EQ(at.y, 50 + 0.5 * 50);
    EXPECT_FLOAT_EQ(sphere->x(), at.x);
    // The put-back changes the position only, so the velocity given above must come through the
    // step unchanged.
    const auto velocity = space.velocity(sphere->physicalBody());
    EXPECT_NEAR(velocity.x, -30, 1e-3);
    EXPECT_NEAR(velocity.y, 10, 1e-3);
    // A kick draw below 0.001 sets 50 units/s in the drawn direction.
    random.script({0.9, 0.9, 0.9, 0.9, 0.0005, 0.25});
    frames(1);
    const auto kicked = space.velocity(sphere->physicalBody());
    EXPECT_NEAR(kicked.x, 0, 1e-3);
    EXPECT_NEAR(kicked.y, 50, 1e-3);
}

// One turn to be timed: the frame rate, the party's time limit and the number of frames from the
// first touch until play stops.
struct ClockCase {
    const char* name;
    double fps;
    // In seconds when positive. With 0 or a negative value the turn lasts ten seconds, so -3 at 30
    // fps gives 300 frames.
    std::int32_t limitTime;
    int framesToTimeOver;
};

class ChainBattleClockTest : public ChainBattleBoardTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ChainBattleClockTest, ATurnEndsOnTheLogicalClock)
{
    const auto& c = GetParam();
    battle->partyBean->limitTime = c.limitTime;
    startTurn();
    // Touch right after a step, so the next step is a whole step away.
    frames(1);
    // Time runs from this touch, and the frame before it does not count: at 60 fps a ten-second
    // turn still takes the full 600 frames.
    firstTouch();
    int frame = 0;
    // The bound keeps a turn that never ends from hanging the test; the longest case needs 900
    // frames.
    while (puzzle->isPlay() && frame < 2000) {
        frameAt(c.fps);
        ++frame;
    }
    EXPECT_EQ(frame, c.framesToTimeOver);
    EXPECT_EQ(scene->plays, 1);
}

INSTANTIATE_TEST_SUITE_P(Turns, ChainBattleClockTest,
                         ::testing::Values(ClockCase{"tenSecondsAt60", 60, 0, 600},
                                           ClockCase{"tenSecondsAt30", 30, -3, 300},
                                           ClockCase{"fifteenSecondsAt60", 60, 15, 900},
                                           ClockCase{"fifteenSecondsAt30", 30, 15, 450}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainBattleBoardTest, TheBoardStepsOnlyWhileRunningAndStartsEmptyAgain)
{
    startTurn();
    frameAt(60);
    const auto spheres = puzzle->sphereList().size();
    // While the puzzle is stopped, 120 frames, or two seconds, add no sphere.
    puzzle->stop();
    for (int frame = 0; frame < 120; ++frame) {
        frameAt(60);
    }
    EXPECT_EQ(puzzle->sphereList().size(), spheres);
    puzzle->play();
    // A step is 1/30 s, so a 60 fps frame is half of one. Play starts with no time saved up: this
    // frame spawns nothing and the next one completes the step.
    frameAt(60);
    EXPECT_EQ(puzzle->sphereList().size(), spheres);
    frameAt(60);
    EXPECT_EQ(puzzle->sphereList().size(), spheres + 1);
    // A slow frame runs one step, and loses the rest of its time.
    juggler.advanceTime(0.5);
    stage->advanceTime(0.5);
    EXPECT_EQ(puzzle->sphereList().size(), spheres + 2);
    // The half second was worth 15 steps, but one sphere came of it. Had the rest been kept, this
    // half step would already spawn another.
    frameAt(60);
    EXPECT_EQ(puzzle->sphereList().size(), spheres + 2);
}

TEST_F(ChainBattleBoardTest, NothingSpawnsOrMovesWhileAChainIsDrawnButTheTimerRuns)
{
    startTurn();
    frames(20);
    firstTouch();
    puzzle->placeSpheres(row(ColorSphereType::Red, 3, 100, 700), true);
    frames(1);
    const auto before = bodies();
    const double time = puzzle->timer()->time();
    touch(TouchPhase::Began, {100, 700});
    ASSERT_TRUE(puzzle->isChaining());
    frames(30);
    // The snapshots hold every sphere's position and velocity, so equality also means that none
    // was added or removed.
    EXPECT_EQ(bodies(), before);
    // Thirty frames of 1/30 s take one second off the timer, although the board itself is frozen.
    EXPECT_NEAR(puzzle->timer()->time(), time - 1, 1e-6);
}

// Describes one special kind: the party ratio that makes it spawn, its type object and the name
// its sphere carries. The ratio is a pointer to member, so one test body can set whichever field
// the case needs.
struct SpecialCase {
    const char* name;
    double ChainBattlePartyBean::*ratio;
    const SpecialSphereType* kind;
    const char* linkage;
};

class ChainBattleSpecialTest : public ChainBattleBoardTest,
                               public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(ChainBattleSpecialTest, ARatioOfOneSpawnsItsKindOnceAtATime)
{
    const auto& c = GetParam();
    (*battle->partyBean).*c.ratio = 1;
    // Each draw is 0.5: under the ratio of 1, so the special is chosen, and over the kick limit of
    // 0.001, so no sphere is kicked.
    random.setConstant(0.5);
    startTurn();
    frames(5);
    const auto& spheres = puzzle->sphereList();
    ASSERT_EQ(spheres.size(), 5U);
    ASSERT_EQ(puzzle->specialSphereList().size(), 1U);
    const auto special = std::dynamic_pointer_cast<SpecialSphere>(spheres[0]);
    ASSERT_TRUE(special);
    // Kinds are told apart by the address of their type object and not by value.
    EXPECT_EQ(&special->type(), c.kind);
    EXPECT_EQ(special->name(), c.linkage);
    // The ratio is still 1 for the later spawns, yet they are normal, because a special sphere is
    // already on the board.
    for (std::size_t i = 1; i < spheres.size(); ++i) {
        EXPECT_TRUE(std::dynamic_pointer_cast<NormalSphere>(spheres[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChainBattleSpecialTest,
                         ::testing::Values(SpecialCase{"time", &ChainBattlePartyBean::timeSphereRatio,
                                                       &SpecialSphereType::Time, "TimeSphere"},
                                           SpecialCase{"fever", &ChainBattlePartyBean::feverSphereRatio,
                                                       &SpecialSphereType::Fever, "FeverSphere"},
                                           SpecialCase{"heal", &ChainBattlePartyBean::healSphereRatio,
                                                       &SpecialSphereType::Heal, "HealSphere"},
                                           SpecialCase{"change", &ChainBattlePartyBean::changeSphereRatio,
                                                       &SpecialSphereType::Change, "ChangeSphere"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainBattleBoardTest, NoSpecialSpawnsInFeverAndATappedOneLetsTheNextSpawnDrawAgain)
{
    battle->partyBean->timeSphereRatio = 1;
    random.setConstant(0.5);
    startTurn();
    // The fever sphere is placed by hand, as only the time ratio is set. Tapping it takes it off
    // the board at once.
    puzzle->placeSpheres({{nullptr, &SpecialSphereType::Fever, {320, 600}}}, true);
    firstTouch();
    touch(TouchPhase::Began, {320, 600});
    touch(TouchPhase::Ended, {320, 600});
    EXPECT_TRUE(puzzle->specialSphereList().empty());
    // The fever entry stops the board; in fever every spawn is a normal sphere.
    for (int frame = 0; frame < 30 && !puzzle->isFever(); ++frame) {
        frames(1);
    }
    ASSERT_TRUE(puzzle->isFever());
    const auto before = puzzle->sphereList().size();
    frames(10);
    // One sphere a frame for ten frames, as in normal play. None is special, although the time
    // ratio is 1 and no special is on the board.
    EXPECT_EQ(puzzle->sphereList().size(), before + 10);
    EXPECT_TRUE(puzzle->specialSphereList().empty());
    for (int frame = 0; frame < 120 && puzzle->isFever(); ++frame) {
        frames(1);
    }
    ASSERT_FALSE(puzzle->isFever());
    // The board is full by now: make room for one.
    ASSERT_EQ(puzzle->sphereList().size(), ChainBattle::MAX_SPHERE);
    // A full board spawns nothing. With one place free and no special left, the next spawn draws
    // against the ratio of 1 again and has to be a time sphere.
    puzzle->removeSphere(puzzle->sphereList().back());
    frames(1);
    ASSERT_EQ(puzzle->specialSphereList().size(), 1U);
    EXPECT_EQ(&std::static_pointer_cast<SpecialSphere>(puzzle->specialSphereList()[0])->type(),
              &SpecialSphereType::Time);
}

TEST_F(ChainBattleBoardTest, ASphereLeavesTheBoardOnceAndItsBodyWithIt)
{
    startTurn();
    puzzle->placeSpheres(row(ColorSphereType::Blue, 2, 100, 500));
    // This copy of the pointer keeps the sphere alive after the list lets go of it, so the second
    // removal and the body lookup still have an object to work with.
    const auto sphere = puzzle->sphereList()[0];
    const auto bodiesBefore = puzzle->physicalSpace()->bodyCount();
    puzzle->removeSphere(sphere);
    // Removing the same sphere again must change nothing: the body count may drop by one, not two.
    puzzle->removeSphere(sphere);
    EXPECT_EQ(puzzle->sphereList().size(), 1U);
    EXPECT_EQ(puzzle->physicalSpace()->bodyCount(), bodiesBefore - 1);
    EXPECT_FALSE(puzzle->physicalSpace()->contains(sphere->physicalBody()));
}

TEST_F(ChainBattleBoardTest, AMissingBundleEntryRaisesTheRuntimesError)
{
    // The lambda is called on the spot and hands the bundle a description in which a single clip,
    // LastCount, has been erased.
    const vesk::testing::ChainBattleBundle bare(*gl.renderer, [] {
        auto description = nlohmann::json::parse(vesk::testing::battlebundle::description());
        description["timelines"]["chain_battle"]["clips"].erase("LastCount");
        return description.dump();
    }());
    AvatarBattleScreen::Services services;
    services.players = {&juggler, gl.renderer.get()};
    const auto bad = std::make_shared<ChainBattle>(
        bare.bundle(), assets, std::make_shared<ChainBattleSspjProjectsBean>(), battle, score, nullptr,
        nullptr, services, [](const BattleSceneParts&) {
            return std::make_shared<testing::FakeScene::Handle>(std::make_shared<testing::FakeScene>());
        });
    // The constructor accepts the bundle, and the gap shows only in start. A catch block is used
    // because the message is compared as well as the type.
    try {
        bad->start();
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Unknown clip: chain_battle/LastCount");
    }
    // Start broke off halfway, and dispose must still work on what had been built by then.
    bad->dispose();
    // Unlike the missing clip, these two fail in the constructor itself: one is given empty
    // services, the other a blank battle bean.
    EXPECT_THROW(ChainBattle(bundle(), assets, nullptr, battle, score, nullptr, nullptr, {}), engine::Error);
    EXPECT_THROW(ChainBattle(bundle(), assets, nullptr, std::make_shared<ChainBattleBean>(), score, nullptr,
                             nullptr, services),
                 engine::Error);
}

} // namespace
} // namespace vesk::chainbattle
