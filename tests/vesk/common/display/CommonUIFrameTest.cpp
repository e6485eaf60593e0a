/*
 * Runs CommonUIFrame against fake collaborators, so status, clock, sound and the recovery flow
 * stay under the tests' control. The fixture hands the frame callbacks that read its own members.
 * A test therefore changes a member first and then calls refreshStatus or dispatches an event to
 * make the frame read it. Time moves when a test advances the scheduler, and what the frame asks
 * for shows up in the counters and the recorded sounds. The static text and meter helpers are
 * checked apart from the fixture, with plain value tables.
 */
#include "vesk/common/display/CommonUIFrame.hpp"

#include "CommonUiFixture.hpp"
#include "support/FakeAssets.hpp"
#include "support/GoldenImage.hpp"
#include "vesk/common/FakeSoundStore.hpp"
#include "vesk/common/display/Marquee.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/model/data/Profile.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerBase.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/sound/RecordingBackend.hpp"

#include <gtest/gtest.h>

namespace vesk::common {
namespace {

// Fixes the fields these tests don't care about. Mind the argument order: the experience needed
// for the next rank comes before the experience at which the current rank began.
std::shared_ptr<model::Profile> profile(std::uint32_t maxStamina, std::uint32_t exp, std::uint32_t next,
                                        std::uint32_t atCurrent)
{
    return std::make_shared<model::Profile>(1, "Mirei", "Mirei", "", 0, 0, 0, 0, 0, 0, maxStamina, 0, exp,
                                            next, atCurrent);
}

class CommonUIFrameTest : public ::testing::Test {
protected:
    CommonUIFrameTest()
    {
        // Fonts, art and sounds are in place before makeFrame, because the frame is initialized
        // and advanced there.
        testing::registerHeaderFonts(gl.renderer.get());
        assets->addAllProject({{Projects::COMMON_UI().id, testing::buildCommonUiProject(*gl.renderer)}});
        auto& sounds = SoundManager::instance();
        // The sound manager is one instance for the whole process, so assets left by an earlier
        // test are dropped before this fixture adds its own.
        sounds.removeAllAssets();
        sounds.setBackend(backend);
        sounds.addAssets(soundStore);
        frame = makeFrame();
    }
    ~CommonUIFrameTest() override
    {
        // Runs while the fixture's members are still alive, so the longer-lived manager is
        // detached from the backend and the store first.
        SoundManager::instance().removeAllAssets();
        SoundManager::instance().setBackend(nullptr);
    }

    // The callbacks capture the fixture and look at its members when called, not when the frame is
    // built. Replacing status, user or nowMs later is thus enough for the next read to see the new
    // value.
    std::shared_ptr<CommonUIFrame> makeFrame()
    {
        auto made = std::make_shared<CommonUIFrame>(
            assets, CommonUIFrame::Context{
                        &juggler, gl.renderer.get(), [this] { return status; }, [this] { return user; },
                        &serverEvent, [this] { ++reloads; }, [this] { return nowMs; },
                        [this](const std::shared_ptr<IAssets>&, std::function<void()> done) {
                            // Counts the request and parks the completion callback, so a test
                            // chooses the moment at which the recovery flow ends.
                            ++heals;
                            healDone = std::move(done);
                        },
                        &rootFrame});
        stage->addChild(made);
        made->initialize();
        juggler.advanceTime(0.05); // the still art plays its one frame
        return made;
    }
    // Whole seconds of wall clock and scheduler together.
    void seconds(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the scheduler, so a tick run by advanceTime already sees the
            // new time. Going second by second also lets a repeated request show up in the
            // counters.
            nowMs += 1000;
            juggler.advanceTime(1.0);
        }
    }
    // Swaps the object without telling the frame. The recovery time is in milliseconds: 750000 is
    // 750 s, shown as 12:30.
    void setStatus(double timeToRecover, std::int32_t stamina = 35)
    {
        status = std::make_shared<model::UserStatus>(12, stamina, 1234567, 250, timeToRecover);
    }
    [[nodiscard]] std::vector<std::string> takeSounds() { return testing::takeSoundNames(*backend); }
    // Gives null when no part has the name. The tests use the result directly, so a name has to be
    // one from commonUiParts.
    [[nodiscard]] std::shared_ptr<sspjplayer::PartAnimePlayerBase> part(const std::string& name) const
    {
        for (const auto& p : frame->player()->partPlayers()) {
            if (p->partName() == name) {
                return p;
            }
        }
        return nullptr;
    }

    // Declared first and so destroyed last: the context outlives the members below it.
    engine::testing::GlTestContext gl{640, 1136};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<vesk::testing::FakeAssets> assets =
        std::make_shared<vesk::testing::FakeAssets>(std::make_shared<vesk::testing::FakeFiles>(), nullptr);
    std::shared_ptr<engine::RecordingBackend> backend = std::make_shared<engine::RecordingBackend>();
    std::shared_ptr<testing::FakeSoundStore> soundStore =
        std::make_shared<testing::FakeSoundStore>(std::vector<std::string>{"se_001"});
    // Null until a test calls setStatus, so the frame is built with no status to show.
    std::shared_ptr<model::UserStatus> status;
    // Experience 150 lies halfway between 100 and 200, which puts the rank meter at half, a pivot
    // of -32.
    std::shared_ptr<model::Profile> user = profile(50, 150, 200, 100);
    engine::EventDispatcher serverEvent;
    engine::EventDispatcher rootFrame;
    // Milliseconds, as seconds() adds 1000 per step. The value is too large for 32 bits but still
    // exact in a double.
    double nowMs = 1.7e12;
    int reloads = 0;
    int heals = 0;
    std::function<void()> healDone;
    std::shared_ptr<CommonUIFrame> frame;
};

TEST_F(CommonUIFrameTest, HeaderShowsTheStatusInItsFontsAndMatchesTheGolden)
{
    EXPECT_FALSE(frame->timerField()->visible());
    setStatus(750000);
    frame->refreshStatus();
    EXPECT_EQ(frame->rankField()->text(), "12");
    EXPECT_EQ(frame->staminaField()->text(), "35/50");
    EXPECT_EQ(frame->goldField()->text(), "1,234,567");
    EXPECT_EQ(frame->jewelField()->text(), "250");
    EXPECT_EQ(frame->timerField()->text(), "12:30");
    EXPECT_TRUE(frame->timerField()->visible());
    EXPECT_EQ(frame->numGolds(), 1234567);
    EXPECT_EQ(frame->numJewels(), 250);
    EXPECT_EQ(frame->rank(), 12);
    EXPECT_EQ(frame->timerField()->format().color, 0xFFFF00U);
    // Rotation is kept in radians, so the 27 degrees are converted to about -0.471.
    EXPECT_NEAR(frame->staminaField()->rotation(), -27.0 * 3.14159265 / 180, 1e-5);
    EXPECT_FLOAT_EQ(frame->marquee()->y(), CommonUIFrame::MARQUEE_Y);

    vesk::testing::expectMatchesGolden(gl.renderer->snapshotStage(*stage), "common_ui/frame.png",
                                       "vesk_common_ui_frame");
}

// Both halves fit a request that falls due once the remaining time drops below a multiple of 300
// s. From 750 s, 150 s lead to exactly 600 and no request; one more second gives 599 and the first
// request.
TEST_F(CommonUIFrameTest, CountdownAsksOnceWhenThePointIsDueAndRestartsFromTheReply)
{
    setStatus(750000);
    frame->refreshStatus();
    seconds(150);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(frame->timerField()->text(), "10:00");
    seconds(1);
    EXPECT_EQ(reloads, 1);
    // The request must not repeat on later ticks while the reply is still outstanding.
    seconds(30);
    EXPECT_EQ(reloads, 1);

    // The reply: a new status with the server's time, announced by the server events.
    setStatus(599000, 36);
    serverEvent.dispatchEventWith(CommonUIFrame::USER_STATUS_UPDATED);
    EXPECT_EQ(frame->timerField()->text(), "09:59");
    EXPECT_EQ(frame->staminaField()->text(), "36/50");
    // From the new 599 s, 299 s lead to 300, still on the boundary. The next second gives 299 and
    // the second request.
    seconds(299);
    EXPECT_EQ(reloads, 1);
    seconds(1);
    EXPECT_EQ(reloads, 2);
}

TEST_F(CommonUIFrameTest, FullStaminaShowsZeroWithoutTicksOrRequests)
{
    // Zero and a negative time both count as full. The 400 s below are longer than a 300 s step,
    // so a countdown left running would have had time to ask.
    for (const double full : {0.0, -5000.0}) {
        setStatus(full);
        frame->refreshStatus();
        EXPECT_EQ(frame->timerField()->text(), "00:00");
        EXPECT_FALSE(frame->countdownRunning());
        seconds(400);
        EXPECT_EQ(reloads, 0);
    }
    // Far too long a time still gives a valid text, and the countdown stays exact.
    setStatus(1e300);
    // 1e300 exceeds the 64-bit range that timerText takes, so the exact text is left open and just
    // its last digit is checked.
    frame->refreshStatus();
    EXPECT_TRUE(frame->countdownRunning());
    EXPECT_EQ(frame->timerField()->text().back(), '0');
}

TEST(CommonUIFrameTexts, TimerTexts)
{
    // Hours appear from 3600 s on and are not padded, while minutes and seconds keep two digits. A
    // negative time is shown as zero.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},      {9, "00:09"},        {750, "12:30"}, {3599, "59:59"},
        {3600, "1:00:00"}, {36000, "10:00:00"}, {-3, "00:00"},  {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(CommonUIFrame::timerText(seconds), text) << seconds;
    }
    EXPECT_EQ(CommonUIFrame::formatNumber(1234567), "1,234,567");
    EXPECT_EQ(CommonUIFrame::formatNumber(0), "0");
    EXPECT_EQ(CommonUIFrame::formatNumber(999), "999");
    EXPECT_EQ(CommonUIFrame::formatNumber(-1000), "-1,000");
    // The smallest 64-bit value has no positive counterpart, so formatting by negating it first
    // would overflow.
    EXPECT_EQ(CommonUIFrame::formatNumber(std::numeric_limits<std::int64_t>::min()),
              "-9,223,372,036,854,775,808");
}

// The experience pivot runs from -64 (empty) to 0 (full) and drops its fraction: 110 between 100
// and 200 is a tenth, -57.6, which becomes -57.
TEST(CommonUIFrameTexts, MeterPivots)
{
    struct ExpCase {
        double exp, atCurrent, next;
        float pivotY;
    };
    const ExpCase exps[] = {
        {150, 100, 200, -32}, {100, 100, 200, -64}, {200, 100, 200, 0}, {0, 0, 0, 0}, // next 0: full
        {50, 100, 200, -64},                                                          // below: empty
        {500, 100, 200, 0},                                                           // beyond: full
        {150, 300, 200, 0}, // next below current: full, no wrap-around
        {110, 100, 200, -57},
    };
    for (const auto& c : exps) {
        EXPECT_FLOAT_EQ(CommonUIFrame::expMeterPivotY(c.exp, c.atCurrent, c.next), c.pivotY)
            << c.exp << " " << c.atCurrent << " " << c.next;
    }
    // The stamina meter moves on both axes, from (166, -83) when empty to (0, 0) when full, and
    // keeps fractions: 25 of 50 gives 83 and -41.5. A maximum of 0 or a value above the maximum
    // counts as full.
    struct StaminaCase {
        double value, max;
        float x, y;
    };
    const StaminaCase staminas[] = {
        {50, 50, 0, 0}, {0, 50, 166, -83}, {25, 50, 83, -41.5F}, {35, 0, 0, 0}, {80, 50, 0, 0},
    };
    for (const auto& c : staminas) {
        const auto [x, y] = CommonUIFrame::staminaMeterPivot(c.value, c.max);
        EXPECT_FLOAT_EQ(x, c.x) << c.value << "/" << c.max;
        EXPECT_FLOAT_EQ(y, c.y) << c.value << "/" << c.max;
    }
}

TEST_F(CommonUIFrameTest, MetersMoveTheirPartsAndStayAfterARedraw)
{
    setStatus(0, 25);
    frame->refreshStatus();
    EXPECT_FLOAT_EQ(part("sm_up_rank")->pivotY(), -32);
    EXPECT_FLOAT_EQ(part("sm_up_power")->pivotX(), 83);
    // Hiding the footer refreshes the frame. The meter pivots have to survive that, and the header
    // has to stay visible.
    frame->setUnderPaneVisible(false);
    EXPECT_FLOAT_EQ(part("sm_up_rank")->pivotY(), -32);
    EXPECT_FLOAT_EQ(part("sm_up_power")->pivotY(), -41.5F);
    EXPECT_FALSE(part("sm_under_home_off_btn")->visible());
    EXPECT_TRUE(part("sm_up_back")->visible());
}

TEST_F(CommonUIFrameTest, TapsGiveTheirDestinationsOnlyWhileButtonsAreEnabled)
{
    std::vector<std::string> triggered;
    auto listener = frame->addEventListener(
        CommonUIFrame::TRIGGERED, [&](engine::Event& e) { triggered.push_back(*e.dataAs<std::string>()); });
    const char* names[] = {"home", "story", "quest", "gacha", "shop", "closet"};
    for (int i = 0; i < 6; ++i) {
        // Hits the button centres laid out by commonUiParts: 53, 159 and so on up to 583, in the
        // order of the names.
        const engine::Point at{53.0F + 106.0F * static_cast<float>(i), 1073};
        stage->touchAt(1, engine::TouchPhase::Began, at);
        stage->touchAt(1, engine::TouchPhase::Ended, at);
        EXPECT_EQ(triggered.back(), names[i]);
    }
    EXPECT_EQ(takeSounds().size(), 6U);
    // Fires the event on the player without a touch. The jewel button leads to the same
    // destination as the shop button.
    frame->player()->firePartButtonTriggeredEvent("sm_up_jewel_off_btn");
    EXPECT_EQ(triggered.back(), "shop");
    frame->player()->firePartButtonTriggeredEvent("sm_up_power_off_btn");
    EXPECT_EQ(heals, 1);
    // takeSounds hands out the sounds since its last call, so the six taps above are no longer
    // counted here.
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001", "se_001"}));
    frame->player()->firePartButtonTriggeredEvent("sm_up_back");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});

    // The recovery flow's end redraws the header.
    setStatus(0, 50);
    // The status was replaced first, so the redraw started by this callback reads 50.
    healDone();
    EXPECT_EQ(frame->staminaField()->text(), "50/50");

    frame->setButtonsEnabled(false);
    ASSERT_NE(frame->lockShade(), nullptr);
    // The shade starts at the top edge of the button row: centre 1073 less half of the height 126
    // is 1010. As the last child it lies above the frame's other children.
    EXPECT_FLOAT_EQ(frame->lockShade()->y(), 1010);
    EXPECT_EQ(frame->childAt(frame->numChildren() - 1).get(), frame->lockShade().get());
    const auto count = triggered.size();
    // These events go past the shade, so the frame itself has to refuse them, without a sound, a
    // request or a destination.
    frame->player()->firePartButtonTriggeredEvent("sm_up_power_off_btn");
    frame->player()->firePartButtonTriggeredEvent("sm_under_home_off_btn");
    EXPECT_EQ(heals, 1);
    EXPECT_EQ(triggered.size(), count);
    EXPECT_TRUE(takeSounds().empty());
    frame->setButtonsEnabled(true);
    EXPECT_EQ(frame->lockShade(), nullptr);
}

TEST_F(CommonUIFrameTest, PanesRefreshOnlyOnAChange)
{
    setStatus(0);
    frame->refreshStatus();
    // 99 serves as a marker: a refresh would overwrite it with the 12 from the status, so its
    // survival shows that none took place.
    frame->setRank(99);
    frame->setUpperPaneVisible(true); // unchanged: no refresh
    EXPECT_EQ(frame->rank(), 99);
    frame->setUpperPaneVisible(false);
    EXPECT_EQ(frame->rank(), 12);
    EXPECT_FALSE(frame->rankField()->parent()->visible());
    EXPECT_FALSE(part("sm_up_back")->visible());
    EXPECT_TRUE(part("sm_under_home_off_btn")->visible());
    // The shade exists before the footer is hidden, which shows that it disappears along with the
    // buttons it covers.
    frame->setButtonsEnabled(false);
    frame->setUnderPaneVisible(false);
    EXPECT_FALSE(frame->lockShade()->visible());
    EXPECT_TRUE(frame->marquee()->visible());
}

TEST_F(CommonUIFrameTest, BackgroundEventsDriveTheTicker)
{
    frame->marquee()->setTexts(std::make_shared<std::vector<std::string>>(std::vector<std::string>{"news"}));
    rootFrame.dispatchEventWith(CommonUIFrame::BACKGROUND_ANIMATION_RESUME);
    EXPECT_TRUE(frame->marquee()->hasStarted());
    juggler.advanceTime(1);
    rootFrame.dispatchEventWith(CommonUIFrame::BACKGROUND_ANIMATION_SUSPEND);
    // Read after the suspend, so the second that follows must leave it unchanged. After the resume
    // a smaller x means that the text moves left again.
    const float x = frame->marquee()->textField()->x();
    juggler.advanceTime(1);
    EXPECT_FLOAT_EQ(frame->marquee()->textField()->x(), x);
    rootFrame.dispatchEventWith(CommonUIFrame::BACKGROUND_ANIMATION_RESUME);
    juggler.advanceTime(1);
    EXPECT_LT(frame->marquee()->textField()->x(), x);
}

// Starts from a running countdown, so the 400 s at the end would pass the point at which a request
// falls due.
TEST_F(CommonUIFrameTest, AfterDisposeNeitherTickNorStatusUpdateReachesTheFrame)
{
    setStatus(750000);
    frame->refreshStatus();
    frame->removeFromParent();
    frame->dispose();
    // A second dispose must do no harm.
    frame->dispose();
    const std::weak_ptr<CommonUIFrame> weak = frame;
    frame.reset();
    // The fixture's pointer was the last owner: neither the stage, a listener nor the scheduler
    // may keep the frame alive.
    EXPECT_TRUE(weak.expired());
    serverEvent.dispatchEventWith(CommonUIFrame::USER_STATUS_UPDATED);
    rootFrame.dispatchEventWith(CommonUIFrame::BACKGROUND_ANIMATION_RESUME);
    seconds(400);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(juggler.size(), 0U);
}

TEST_F(CommonUIFrameTest, NoStatusOrProfileLeavesTheHeaderAsItWas)
{
    frame->refreshStatus();
    EXPECT_FALSE(frame->timerField()->visible());
    // Without a profile there is no maximum, so the stamina text stays empty, while the current
    // stamina and the gold still come from the status.
    user = nullptr;
    setStatus(750000);
    frame->refreshStatus();
    EXPECT_EQ(frame->staminaField()->text(), "");
    EXPECT_EQ(frame->currentStamina(), 35U);
    EXPECT_EQ(frame->goldField()->text(), "1,234,567");
    user = profile(0, 0, 0, 0); // a maximum of 0 gives a full meter
    frame->refreshStatus();
    EXPECT_EQ(frame->staminaField()->text(), "35/0");
    EXPECT_FLOAT_EQ(part("sm_up_power")->pivotX(), 0);
}

} // namespace
} // namespace vesk::common
