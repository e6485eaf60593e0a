/*
 * Moves walking figures by a clock advanced by hand and checks their position, the frame they show
 * and the events they send. The figures run on the fixture's own clock rather than the harness's
 * juggler, so time passes for them only through seconds. The frame number reveals the state: 0 is
 * standing, 10 to 19 is walking and 5 to 9 is the smile.
 */
#include "vesk/common/avatar/Walker.hpp"

#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/Stage.hpp"

#include "vesk/common/avatar/AvatarHarness.hpp"

namespace vesk::common {
namespace {

// Counts the hooks a story avatar overrides.
class HookedWalker : public Walker {
public:
    using Walker::Walker;
    int started = 0;
    int stopped = 0;
    std::vector<std::string> faces;

protected:
    void onStartWaking() override { ++started; }
    void onStopWaking() override { ++stopped; }
    void onFaceChanged(const std::string& label) override { faces.push_back(label); }
};

class WalkerTest : public vesk::testing::AvatarHarness {
protected:
    std::shared_ptr<HookedWalker> walker(bool touchable = false, bool clip = true)
    {
        auto figure = std::make_shared<HookedWalker>(
            base, sspjplayer::AnimePlayerContext{&clock, gl.renderer.get()}, touchable, clip);
        stage->addChild(figure);
        figure->moveTo({200, 300});
        arrivals = figure->addEventListener(Walker::ARRIVED, [this](engine::Event&) { ++arrived; });
        return figure;
    }
    void seconds(double total)
    {
        // The small margin absorbs the rounding error of adding 0.05 again and again, so 0.5 makes
        // ten steps and not an eleventh.
        for (double t = 0; t < total - 1e-9; t += 0.05) {
            clock.advanceTime(0.05);
        }
    }
    [[nodiscard]] static int frameOf(const Walker& figure) { return figure.player()->currentFrame(); }

    engine::Juggler clock;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    engine::ListenerHandle arrivals;
    int arrived = 0;
};

TEST_F(WalkerTest, ItFacesItsTargetAndOnlyTheLastWalkArrives)
{
    const auto figure = walker();
    EXPECT_EQ(figure->pivotX(), 16);
    EXPECT_EQ(figure->pivotY(), 96);
    EXPECT_EQ(figure->clipRect(), (engine::Rectangle{-40, -100, 120, 210}));
    EXPECT_EQ(frameOf(*figure), 0);
    EXPECT_FALSE(figure->isWalking());

    figure->walkTo({200, 100}, 1.0); // straight up: same x, mirrored
    EXPECT_LT(figure->scaleX(), 0);
    EXPECT_TRUE(figure->isWalking());
    EXPECT_EQ(frameOf(*figure), 10);
    seconds(0.5);
    // Half of a one second walk from y 300 to y 100 ends near 200.
    EXPECT_NEAR(figure->y(), 200, 1);
    EXPECT_GE(frameOf(*figure), 10);
    EXPECT_LT(frameOf(*figure), 20);

    figure->walkTo({100, 200}, 1.0); // to the left: the art's own direction
    EXPECT_GT(figure->scaleX(), 0);
    EXPECT_EQ(frameOf(*figure), 10);
    EXPECT_EQ(figure->started, 2);
    seconds(0.6);
    // The first walk began 1.1 seconds ago and would have arrived by now, so a count of zero shows
    // that the second walk replaced it.
    EXPECT_EQ(arrived, 0);
    seconds(0.6);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(figure->x(), 100);
    EXPECT_EQ(figure->y(), 200);
    EXPECT_FALSE(figure->isWalking());
    EXPECT_EQ(frameOf(*figure), 0);
    seconds(2);
    EXPECT_EQ(arrived, 1);
    // The stops match the two starts, although only one arrival was sent.
    EXPECT_EQ(figure->stopped, 2);
}

TEST_F(WalkerTest, AFaceSetMidWalkPlaysAtOnceAndAgainOnArrival)
{
    const auto figure = walker();
    figure->walkTo({300, 300}, 1.0);
    seconds(0.2);
    figure->setFrameLabel("smile_start");
    // The face starts at frame 5 and takes the place of the walking frames, while the movement
    // itself goes on.
    EXPECT_EQ(frameOf(*figure), 5);
    EXPECT_EQ(figure->faces, std::vector<std::string>{"smile_start"});
    seconds(0.1);
    EXPECT_GE(frameOf(*figure), 5);
    EXPECT_LT(frameOf(*figure), 10);
    EXPECT_GT(figure->x(), 200); // still moving
    seconds(1);
    EXPECT_EQ(arrived, 1);
    // The label is applied again on arrival, so the hook reports it twice and the figure ends on
    // the smile instead of frame 0.
    EXPECT_EQ(figure->faces, (std::vector<std::string>{"smile_start", "smile_start"}));
    EXPECT_GE(frameOf(*figure), 5);
    EXPECT_LT(frameOf(*figure), 10);
}

TEST_F(WalkerTest, PauseFreezesTheWalkAndResumeGoesOn)
{
    const auto figure = walker();
    figure->pause();
    figure->resume();
    EXPECT_EQ(clock.size(), 1U); // only the player's clock: no tween while idle

    figure->walkTo({400, 300}, 1.0);
    seconds(0.5);
    const float halfway = figure->x();
    const int frame = frameOf(*figure);
    figure->pause();
    seconds(1);
    // Exact equality is right here, since a paused figure must not move at all.
    EXPECT_EQ(figure->x(), halfway);
    EXPECT_EQ(frameOf(*figure), frame);
    EXPECT_EQ(arrived, 0);
    figure->resume();
    // Half a second was walked before the pause, so 0.6 more is enough; the paused second does not
    // count towards the walk.
    seconds(0.6);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(figure->x(), 400);

    figure->walkTo({0, 0}, 1.0);
    figure->dispose();
    EXPECT_TRUE(figure->player()->isDisposed());
    // Two seconds would be ample for the one second walk, so an unchanged count shows that
    // disposing ended it without an arrival.
    seconds(2);
    EXPECT_EQ(arrived, 1);
}

TEST_F(WalkerTest, OnlyATouchableWalkerSendsTouchedWithItsId)
{
    const auto still = walker(false, false);
    EXPECT_EQ(still->clipRect(), std::nullopt);
    const auto lively = walker(true);
    // The figures are set apart so that a touch on one does not land on the other.
    lively->moveTo({400, 600});
    still->setId(3);
    lively->setId(5);
    std::vector<int> touched;
    std::vector<engine::ListenerHandle> handles;
    for (const auto& figure : {still, lively}) {
        handles.push_back(figure->addEventListener(
            Walker::TOUCHED, [&](engine::Event& event) { touched.push_back(*event.dataAs<int>()); }));
    }
    // Touches aim at the middle of the drawn body, because a figure's position marks its pivot and
    // not its centre.
    const auto centreOf = [](const Walker& figure) {
        const auto part = figure.player()->getPartByName("body");
        const engine::Rectangle bounds = part->boundsIn(nullptr);
        return engine::Point{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
    };
    for (const auto& figure : {still, lively}) {
        const engine::Point at = centreOf(*figure);
        stage->touchAt(0, engine::TouchPhase::Began, at);
        stage->touchAt(0, engine::TouchPhase::Ended, at);
    }
    // The single 5 shows both rules: the figure that is not touchable sent nothing, and the event
    // carries the id of the other.
    EXPECT_EQ(touched, std::vector<int>{5});
}

} // namespace
} // namespace vesk::common
