/*
 * Checks how a control turns taps on animation parts into sounds, events, callbacks and its own
 * closing. TestControl fills the part table with one part for each kind of reaction, and show()
 * puts it on the stage and counts what it dispatches. A fake player stands in for the animation:
 * tap() acts as a touch on a part, and finish() ends the running segment, first the opening and
 * later the closing.
 */
#include "vesk/common/display/SspjBasedControl.hpp"

#include "ControlTestSupport.hpp"

namespace vesk::common {
namespace {

using testing::ControlTest;

class TestControl : public SspjBasedControl {
public:
    TestControl()
    {
        ControlPart tapped;
        tapped.objectType = "button";
        // The value true asks for the default sound, heard as se_001 in the tests; a string, as in
        // the next part, names the sound itself.
        tapped.se = true;
        tapped.event = std::string("tapped");
        (*partsConfig)["event_btn"] = tapped;
        ControlPart called;
        called.se = std::string("se_009");
        // The callback is given the name of the tapped part. It captures this, so it must not run
        // once the control is gone.
        called.event = ControlPart::PartCallback([this](const std::string& name) { calls.push_back(name); });
        (*partsConfig)["call_btn"] = called;
        ControlPart close;
        close.se = true;
        close.event = std::string("tapped");
        (*partsConfig)["close_btn"] = close;
        // Naming the part here makes a tap on it close the control; its own event is then not
        // dispatched, which the closing test checks by giving it one.
        closeButtonName = "close_btn";
    }
    using SspjBasedControl::closingLabel;
    using SspjBasedControl::closingSE;
    using SspjBasedControl::startClosing;
    std::vector<std::string> calls;
};

class SspjBasedControlTest : public ControlTest {
protected:
    std::shared_ptr<TestControl> show()
    {
        auto control = std::make_shared<TestControl>();
        stage->addChild(control);
        closedListener =
            control->addEventListener(SspjBasedControl::CLOSED, [this](engine::Event&) { ++closed; });
        tappedListener = control->addEventListener("tapped", [this](engine::Event&) { ++tapped; });
        return control;
    }

    int closed = 0;
    int tapped = 0;
    engine::ListenerHandle closedListener;
    engine::ListenerHandle tappedListener;
};

TEST_F(SspjBasedControlTest, StartsTheFirstAnimeOnceAndSharesItsPartTable)
{
    const auto control = show();
    auto& player = lastPlayer();
    EXPECT_EQ(player.log, (std::vector<std::string>{"start /", "play"}));
    EXPECT_FALSE(player.repeat);
    ASSERT_TRUE(player.parts);
    EXPECT_EQ(player.parts->count("event_btn"), 1U);
    EXPECT_EQ(control->width(), 640);
    EXPECT_EQ(control->height(), 1136);
}

TEST_F(SspjBasedControlTest, TapsDuringTheOpeningSoundButWithholdTheirEvent)
{
    const auto control = show();
    auto& player = lastPlayer();
    // The opening is still running: the sounds play at once, but the event and the callback are
    // dropped, not kept for later.
    player.tap("event_btn");
    player.tap("call_btn");
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001", "se_009"}));
    EXPECT_EQ(tapped, 0);
    EXPECT_TRUE(control->calls.empty());

    player.finish();
    player.tap("event_btn");
    player.tap("call_btn");
    // A part missing from the table adds neither a sound nor an event to the counts below.
    player.tap("unknown_btn");
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001", "se_009"}));
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(control->calls, std::vector<std::string>{"call_btn"});
}

TEST_F(SspjBasedControlTest, ClosePartPlaysOnlyTheClosingSoundAndClosesAtOnceWithoutALabel)
{
    const auto control = show();
    auto& player = lastPlayer();
    player.tap("close_btn"); // also during the opening
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_002"});
    EXPECT_EQ(tapped, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(control->parent(), nullptr);
    EXPECT_TRUE(control->disposed());
    EXPECT_EQ(player.disposals, 1);
    // A second dispose() must change nothing, so the player's count stays at 1.
    control->dispose();
    EXPECT_EQ(player.disposals, 1);
}

TEST_F(SspjBasedControlTest, ClosingLabelDelaysClosedAndLaterTapsAreIgnored)
{
    const auto control = show();
    auto& player = lastPlayer();
    player.finish();
    control->closingLabel = "close";
    control->closingSE = std::string();
    control->startClosing();
    // Once closing has begun, another startClosing() or a tap has no effect; CLOSED waits for
    // finish() and is counted once.
    control->startClosing();
    player.tap("event_btn");
    player.tap("close_btn");
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(player.log.back(), "label close");
    player.finish();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(control->disposed());
}

TEST_F(SspjBasedControlTest, AClosingSegmentEndingAfterDisposalCallsNothing)
{
    const auto control = show();
    auto& player = lastPlayer();
    control->closingLabel = "close";
    control->startClosing();
    control->removeFromParent(true);
    // The segment ends after the control has been disposed; its end must no longer reach the
    // control, so CLOSED stays at 0.
    player.finish();
    EXPECT_EQ(closed, 0);
}

} // namespace
} // namespace vesk::common
