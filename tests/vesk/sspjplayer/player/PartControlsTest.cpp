/*
 * Exercises buttons, toggles, check boxes and wrapped parts of the "controls" animation through
 * real touches on a headless stage, then checks the events, textures and pixels that result. The
 * fixture constructor fills a shared config table, and started() hands that table to a new player,
 * subscribes to its two part events and starts it. Both listeners append to one list of strings,
 * so a test can compare order as well as content. Settings the wrapper factory reads must be
 * changed before started(), while the table itself can still be edited afterwards and takes effect
 * on a redraw.
 */
#include "vesk/sspjplayer/player/AnimePlayer.hpp"
#include "vesk/sspjplayer/player/CheckBox.hpp"
#include "vesk/sspjplayer/player/CheckBoxEventArgs.hpp"
#include "vesk/sspjplayer/player/IPartObjectFactory.hpp"
#include "vesk/sspjplayer/player/ImageButton.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayerWrapper.hpp"
#include "PlayerHarness.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/display/RenderTexture.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Theme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::sspjplayer::test {
namespace {

class Panel : public PartAnimePlayerWrapper {
public:
    using PartAnimePlayerWrapper::PartAnimePlayerWrapper;
    // Adds an entry for the part "inner" to the table it is given. The tests rely on this being
    // the fixture's own table: one of them later reaches the same entry through parts_ to hide the
    // part.
    void configChildren(const PartAnimePlayerParams&, const std::shared_ptr<PartConfigTable>& parts) override
    {
        auto inner = std::make_shared<PartConfig>();
        inner->extras["marked"] = true;
        (*parts)["inner"] = inner;
    }
};

class PartControlsTest : public PlayerHarness {
protected:
    PartControlsTest()
    {
        // Stores the config and also returns it, so a caller can set one more field in the same
        // statement. Both pointers refer to one object, which is why later lines can go on through
        // parts_.
        const auto button = [&](const std::string& name) {
            auto c = std::make_shared<PartConfig>();
            c->objectType = "button";
            (*parts_)[name] = c;
            return c;
        };
        // The down and the disabled look share one cell here, which lets a test expect the very
        // same texture for both.
        button("btn")->downCell = "btn_down";
        (*parts_)["btn"]->disabledCell = "btn_down";
        button("toggle")->toggle = true;
        (*parts_)["toggle"]->downCell = "btn_down";
        // A toggle with no down cell, so its unselected look has to be derived from the up cell.
        button("plainToggle")->toggle = true;
        // Asks for a generated down cell and for toggling at once. The generated cell wins: the
        // test expects isToggleMode() to be false.
        button("bright")->generateDownCell = true;
        (*parts_)["bright"]->toggle = true;
        auto check = std::make_shared<PartConfig>();
        check->objectType = "checkbox";
        // Starts checked, so the first tap unchecks it and reports false.
        check->checked = true;
        check->checkedCell = "red";
        (*parts_)["check"] = check;
        auto wrap = std::make_shared<PartConfig>();
        wrap->text = "Go";
        wrap->labelBounds = engine::Rectangle{0, 0, 40, 20};
        // Runs when the player builds the part, not here, so it sees the value wrapperIsButton_
        // has at that time. It also keeps the new panel in wrapper_, which is how the tests get at
        // it.
        wrap->playerFactory = [this](const PartAnimePlayerParams& p) {
            auto made = std::make_shared<Panel>(p, wrapperIsButton_);
            wrapper_ = made;
            return made;
        };
        (*parts_)["wrap"] = wrap;
    }

    // Listeners are attached before start(), so anything sent while the parts are being built
    // would be recorded too. The check box test depends on this when it expects an empty list.
    // Calling it twice in one test gives two players that log to the same events_.
    std::shared_ptr<AnimePlayer> started()
    {
        auto player = makePlayer(true);
        player->setConfig({parts_});
        // The payload must hold exactly a std::string, as any_cast throws on another type.
        handles_.push_back(player->addEventListener(AnimePlayer::PART_TRIGGERED, [this](engine::Event& e) {
            events_.push_back("triggered:" + std::any_cast<std::string>(e.data()));
        }));
        handles_.push_back(player->addEventListener(AnimePlayer::PART_CHANGE, [this](engine::Event& e) {
            const auto args = std::any_cast<CheckBoxEventArgs>(e.data());
            events_.push_back("change:" + args.partName() + (args.checked() ? ":true" : ":false"));
        }));
        player->start("controls", "ui");
        return player;
    }

    // Gives null when the part's object is of another type. An unknown part name is not handled:
    // getPartByName() returns null for it and is dereferenced at once.
    template <typename T>
    static std::shared_ptr<T> objectOf(AnimePlayer& player, const std::string& name)
    {
        return std::dynamic_pointer_cast<T>(player.getPartByName(name)->object());
    }

    // Renders the stage anew on each call, so it shows the state at that moment without advancing
    // time. Alpha is dropped: a green of 0, 160, 0 comes back as 0x00A000.
    std::uint32_t pixel(int x, int y)
    {
        const engine::Pixels p = snapshot();
        const auto px = engine::testing::pixelAt(p, x, y);
        return (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
    }

    std::shared_ptr<PartConfigTable> parts_ = std::make_shared<PartConfigTable>();
    // Null until the player has built the part "wrap".
    std::shared_ptr<Panel> wrapper_;
    bool wrapperIsButton_ = true;
    std::vector<std::string> events_;
    // Declared after events_ and so destroyed before it, the listeners being the ones that write
    // there.
    std::vector<engine::ListenerHandle> handles_;
};

TEST_F(PartControlsTest, ButtonShowsItsDownCellWhilePressedAndReportsTheTap)
{
    auto player = started();
    const auto btn = objectOf<ImageButton>(*player, "btn");
    ASSERT_TRUE(btn);
    EXPECT_EQ(btn->disabledTexture(), btn->downTexture());
    EXPECT_EQ(pixel(20, 20), 0x00A000U);
    stage_->touchAt(0, engine::TouchPhase::Began, {20, 20});
    // The darker cell must show while the finger is still down, before the release is sent.
    EXPECT_EQ(pixel(20, 20), 0x004000U);
    stage_->touchAt(0, engine::TouchPhase::Ended, {20, 20});
    EXPECT_EQ(events_, (std::vector<std::string>{"triggered:btn"}));
    EXPECT_EQ(btn->labelFormat().color, engine::Theme::look().textFormat.color);
    // Asking a plain button for its selection is an error, not simply false.
    EXPECT_EQ(messageOf<engine::Error>([&] { (void)btn->isSelected(); }), "Not in toggle mode");
}

TEST_F(PartControlsTest, ToggleSwapsItsLooksAndSendsChangeFirst)
{
    auto player = started();
    const auto toggle = objectOf<ImageButton>(*player, "toggle");
    // Writes to the same list as the player's listeners, which makes the order visible: the
    // button's own change comes before the player's trigger.
    const auto handle =
        toggle->addEventListener(ImageButton::CHANGE, [&](engine::Event&) { events_.push_back("change"); });
    const auto up = toggle->upTexture();
    tap({20, 60});
    EXPECT_EQ(events_, (std::vector<std::string>{"change", "triggered:toggle"}));
    EXPECT_TRUE(toggle->isSelected());
    // Selecting swaps the two textures, so the former up texture is now the down texture.
    // Deselecting swaps them back.
    EXPECT_EQ(toggle->downTexture(), up);
    toggle->setIsSelected(false);
    EXPECT_EQ(toggle->upTexture(), up);
    // Still two entries: setting the selection from code sends nothing here, unlike on a check
    // box.
    EXPECT_EQ(events_.size(), 2U);

    // Without a down cell it starts grey.
    const std::uint32_t grey = pixel(20, 100);
    EXPECT_EQ(grey >> 16, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_NE(grey, 0x00A000U);
}

TEST_F(PartControlsTest, GeneratedDownCellIsBrighterAndDoesNotShrinkOrToggle)
{
    auto player = started();
    const auto bright = objectOf<ImageButton>(*player, "bright");
    EXPECT_FALSE(bright->isToggleMode());
    // A scale of 1 means the press shows through the brighter texture alone, so the same stage
    // pixel can be compared before and during the press.
    EXPECT_FLOAT_EQ(bright->scaleWhenDown(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::RenderTexture>(bright->downTexture()));
    const std::uint32_t before = pixel(51, 16);
    stage_->touchAt(0, engine::TouchPhase::Began, {60, 20});
    const std::uint32_t pressed = pixel(51, 16);
    // Both comparisons are strict, so a channel already at 255 could not pass. The button stays
    // pressed to the end of the test.
    EXPECT_GT((pressed >> 8) & 0xFF, (before >> 8) & 0xFF);
    EXPECT_GT(pressed >> 16, before >> 16);
}

TEST_F(PartControlsTest, CheckBoxReportsChangesAfterItsStart)
{
    auto player = started();
    // The configured checked state is applied during the start without being reported.
    EXPECT_TRUE(events_.empty());
    const auto box = objectOf<CheckBox>(*player, "check");
    EXPECT_TRUE(box->isSelected());
    tap({20, 140});
    // The whole list is compared, so this also shows that a check box sends no trigger event along
    // with its change.
    EXPECT_EQ(events_, (std::vector<std::string>{"change:check:false"}));
    box->setIsSelected(true);
    EXPECT_EQ(events_.back(), "change:check:true");
}

TEST_F(PartControlsTest, WrapperTracksTheDragAndTriggersOnReleaseInside)
{
    auto player = started();
    ASSERT_TRUE(wrapper_);
    const auto at = [&](engine::TouchPhase phase, float x) { stage_->touchAt(0, phase, {x, 100}); };
    // Measured before the press, because pressing scales the wrapper and would move its right
    // edge.
    const engine::Rectangle b = wrapper_->boundsIn(nullptr);
    const float right = b.x + b.width;
    at(engine::TouchPhase::Began, 100);
    EXPECT_EQ(wrapper_->state(), "down");
    // The drag has some slack beyond the edge: 40 pixels outside still counts as pressed, 60 does
    // not, and coming back inside presses it again.
    at(engine::TouchPhase::Moved, right + 40);
    EXPECT_EQ(wrapper_->state(), "down");
    at(engine::TouchPhase::Moved, right + 60);
    EXPECT_EQ(wrapper_->state(), "up");
    at(engine::TouchPhase::Moved, 100);
    EXPECT_EQ(wrapper_->state(), "down");
    player->redrawCurrentFrame();
    player->pause();
    // The pressed scale must survive redraws, both running and paused, and must not build up: 0.9
    // applied twice would give 0.81.
    player->redrawCurrentFrame();
    EXPECT_NEAR(wrapper_->transformationMatrix().a, 0.9, 1e-5);
    at(engine::TouchPhase::Moved, right + 60);
    at(engine::TouchPhase::Ended, right + 60);
    // Released while outside, so nothing is triggered. The tap that follows stays inside and gives
    // the single entry.
    EXPECT_TRUE(events_.empty());
    tap({100, 100});
    EXPECT_EQ(events_, (std::vector<std::string>{"triggered:wrap"}));

    // The parts below are its children, configured by the hook, with the label on top.
    const auto inner = std::dynamic_pointer_cast<PartAnimePlayer>(wrapper_->childByName("inner"));
    ASSERT_TRUE(inner);
    ASSERT_TRUE(inner->config());
    EXPECT_EQ(inner->config()->extras.count("marked"), 1U);
    // The root player's lookup does not reach below a wrapper, so this part can be found only
    // through wrapper_.
    EXPECT_EQ(player->getPartByName("inner"), nullptr);
    EXPECT_EQ(wrapper_->children().back(), wrapper_->buttonLabel());

    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { wrapper_->setState("x"); }), "Invalid button state: x");
    EXPECT_EQ(messageOf<engine::Error>([&] { (void)wrapper_->getPartConfig("y"); }),
              "partConfig not found: y");
}

TEST_F(PartControlsTest, WrapperThatIsNoButtonIgnoresTouchesButKeepsItsLabel)
{
    // Must come before started(), since the factory reads the flag while the player is being
    // built.
    wrapperIsButton_ = false;
    auto player = started();
    tap({100, 100});
    EXPECT_EQ(wrapper_->state(), "up");
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(wrapper_->buttonLabel());
    EXPECT_TRUE(wrapper_->childByName("inner"));
}

// Covers both answers an object factory can give for a button. Null leaves the player to build its
// own, while a button made here gets only the up texture.
class Factory : public IPartObjectFactory {
public:
    bool answer = false;
    std::shared_ptr<ImageButton> createButton(PartAnimePlayer& part, const std::string&,
                                              const std::shared_ptr<engine::Texture>& texture,
                                              const std::shared_ptr<PartConfig>&) override
    {
        return answer ? std::make_shared<ImageButton>(part, texture) : nullptr;
    }
    std::shared_ptr<engine::DisplayObject> createImage(PartAnimePlayer&, const std::string&,
                                                       const std::shared_ptr<engine::Texture>&,
                                                       const std::shared_ptr<PartConfig>&) override
    {
        return nullptr;
    }
};

TEST_F(PartControlsTest, ObjectFactoryButtonsAreInitialisedAndReportTaps)
{
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        events_.clear();
        auto factory = std::make_shared<Factory>();
        factory->answer = answer;
        auto player = makePlayer(true);
        player->setPartObjectFactory(factory);
        player->setConfig({parts_});
        const auto handle = player->addEventListener(AnimePlayer::PART_TRIGGERED, [&](engine::Event& e) {
            // Records the bare name with no prefix, as this test attaches its own listener instead
            // of using started().
            events_.push_back(std::any_cast<std::string>(e.data()));
        });
        player->start("controls", "ui");
        const auto btn = objectOf<ImageButton>(*player, "btn");
        ASSERT_TRUE(btn);
        EXPECT_TRUE(btn->isInitialized());
        // The config names a down cell in both rounds, but only the button built by the player
        // receives it.
        EXPECT_EQ(btn->downTexture() != nullptr, !answer);
        tap({20, 20});
        EXPECT_EQ(events_, (std::vector<std::string>{"btn"}));
        // Both rounds share one stage, so the first player has to go before the second tap at the
        // same point.
        player->removeFromParent();
        player->dispose();
    }
}

} // namespace
} // namespace vesk::sspjplayer::test

namespace vesk::sspjplayer::test {
namespace {

TEST_F(PartControlsTest, ControlsOfADisposedPartPlayerReportNothing)
{
    auto player = started();
    const auto btn = objectOf<ImageButton>(*player, "btn");
    const auto box = objectOf<CheckBox>(*player, "check");
    // The controls are held by shared pointers and outlive their parts, so they can still be
    // operated after the dispose calls below.
    ASSERT_TRUE(btn && box);
    player->getPartByName("btn")->dispose();
    player->getPartByName("check")->dispose();
    tap({20, 20});
    box->setIsSelected(!box->isSelected());
    EXPECT_TRUE(events_.empty());

    // The same once the root player is gone while a control is still held.
    auto other = started();
    const auto held = objectOf<CheckBox>(*other, "check");
    other->dispose();
    held->setIsSelected(!held->isSelected());
    EXPECT_TRUE(events_.empty());
}

TEST_F(PartControlsTest, VisibleFalseAfterTheStartHidesTheSubtreeBelowAWrapper)
{
    auto player = started();
    // With playback paused, the frame is applied again only by the explicit redraws, so each
    // change to the config is seen at a known point.
    player->pause();
    const auto inner = std::dynamic_pointer_cast<PartAnimePlayer>(wrapper_->childByName("inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(pixel(100, 100), 0x00A000U);

    (*parts_)["inner"]->visible = false;
    // The visible flag is read from the config again on each redraw, not just once at the start.
    player->redrawCurrentFrame();
    EXPECT_FALSE(inner->visible());
    EXPECT_NE(pixel(100, 100), 0x00A000U);

    (*parts_)["inner"]->visible = true;
    (*parts_)["wrap"]->visible = false;
    // The inner part is allowed to show again here, so it is the hidden wrapper alone that keeps
    // its pixels off the stage.
    player->redrawCurrentFrame();
    EXPECT_FALSE(wrapper_->visible());
    EXPECT_NE(pixel(100, 100), 0x00A000U);
    EXPECT_EQ(pixel(20, 20), 0x00A000U) << "other parts still draw";
}

} // namespace
} // namespace vesk::sspjplayer::test
