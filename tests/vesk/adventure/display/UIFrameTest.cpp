// The reading HUD over the sample HUD project: where taps go, the hidden buttons, the menu's switches
// and the mark, on the hand-driven clock.

#include "vesk/adventure/display/UIFrame.hpp"

#include "vesk/adventure/display/ProgressiveText.hpp"
#include "vesk/adventure/display/Prompt.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Quad.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/ScrollText.hpp"

#include "support/PlainProject.hpp"

#include <gtest/gtest.h>

namespace vesk::adventure::display {
namespace {

// Holds one HUD on a 640 by 1136 stage, with a juggler moved by hand. Taps go through the stage's
// real touch handling, while menu buttons are fired directly on their parts. The HUD's events are
// gathered by name in one list that the tests clear between steps.
class UIFrameTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because ASSERT macros return from the function, which a
    // constructor does not allow.
    void SetUp() override
    {
        project = vesk::testing::loadPlainProject(juggler, *gl.renderer, "adventure/hud/adventure.ssae",
                                                  common::Projects::ADV().id);
        ASSERT_TRUE(project);
        stage->addChild(screen);
    }
    // Empties the stage while the juggler and the renderer, both members, still exist.
    void TearDown() override { stage->removeChildren(true); }

    // Builds a HUD, puts it on the screen and waits until it is ready. The caller's context and
    // read check are overwritten, so only the other options count.
    std::shared_ptr<UIFrame> make(UIFrame::Options options = {})
    {
        options.context = {&juggler, gl.renderer.get()};
        // Reads the member at each call, so a test can turn the scene into a read one after the
        // HUD was built.
        options.isCurrentSceneAlreadyRead = [this] { return read; };
        hud = std::make_shared<UIFrame>(project, setting, std::move(options));
        for (const char* type : {UIFrame::NEXT, UIFrame::MENU_OPEN, UIFrame::MENU_CLOSE, UIFrame::AUTO_BUTTON,
                                 UIFrame::LOG_BUTTON, UIFrame::SOUND_BUTTON, UIFrame::HOME_BUTTON}) {
            listeners.add(
                hud->addEventListener(type, [this](engine::Event& e) { events.push_back(e.type()); }));
        }
        screen->addChild(hud);
        // The HUD becomes ready over several frames, and its parts are looked up only after that.
        // The limit is 300 frames, or five seconds of juggler time.
        for (int frame = 0; frame < 300 && !hud->initialized(); ++frame) {
            juggler.advanceTime(1.0 / 60);
        }
        EXPECT_TRUE(hud->initialized());
        return hud;
    }
    // Both phases use one touch id and one point, which makes them a tap and not a drag.
    void tapAt(engine::Point at)
    {
        stage->touchAt(1, engine::TouchPhase::Began, at);
        stage->touchAt(1, engine::TouchPhase::Ended, at);
    }
    // A point of the dialogue frame that neither the text box nor the speaker field covers.
    [[nodiscard]] engine::Point dialogueFrame() const
    {
        // The bounds are taken in stage coordinates because that is what touchAt receives. The
        // point lies 12 in from the right edge and 30 up from the bottom.
        const auto part = hud->animePlayer()->getPartByName(UIFrame::DIALOGUE_PART);
        const auto bounds = part->boundsIn(stage.get());
        return {bounds.x + bounds.width - 12, bounds.y + bounds.height - 30};
    }
    void tapTextBox() { tapAt({310, 960}); }
    void tapEmptyStage() { tapAt({320, 400}); }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            juggler.advanceTime(1.0 / 60);
        }
    }

    engine::testing::GlTestContext gl{64, 64};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(640, 1136);
    std::shared_ptr<engine::DisplayObjectContainer> screen =
        std::make_shared<engine::DisplayObjectContainer>();
    std::shared_ptr<sspjplayer::Project> project;
    std::shared_ptr<model::AdvSetting> setting = std::make_shared<model::AdvSetting>();
    std::shared_ptr<UIFrame> hud;
    bool read = false;
    engine::ListenerGroup listeners;
    std::vector<std::string> events;
};

TEST_F(UIFrameTest, TapsOnTheFrameTheTextBoxAndTheEmptyStage)
{
    // The screen's own backdrop takes the taps on the empty stage.
    screen->addChild(std::make_shared<engine::Quad>(640, 1136, 0));
    make();
    const std::string text = "一二三四五六七八九十";

    // The frame during typing sends "next" at once and the typing goes on.
    hud->setLogText(text);
    // Two frames are far too few for ten characters, so typing is certainly under way at the tap.
    frames(2);
    tapAt(dialogueFrame());
    EXPECT_EQ(events, std::vector<std::string>{UIFrame::NEXT});
    EXPECT_FALSE(hud->progressiveText()->isCompleted());

    // The text box first shows the whole text, then sends "next".
    events.clear();
    tapTextBox();
    // The first tap completes the text and is used up by that, which is why no event follows.
    EXPECT_EQ(hud->textBox()->text(), text);
    EXPECT_TRUE(events.empty());
    tapTextBox();
    EXPECT_EQ(events, std::vector<std::string>{UIFrame::NEXT});

    // The empty stage hides the text and pauses the typing; a second tap goes on where it stopped.
    events.clear();
    hud->setLogText(text);
    frames(10);
    // The position at the moment of hiding. It must be the same after 30 frames of waiting and
    // larger once the text is back.
    const auto shown = hud->progressiveText()->currentIdx();
    tapEmptyStage();
    EXPECT_FALSE(hud->textBox()->visible());
    EXPECT_FALSE(hud->speakerField()->visible());
    EXPECT_FALSE(hud->prompt()->visible());
    frames(30);
    EXPECT_EQ(hud->progressiveText()->currentIdx(), shown);
    tapEmptyStage();
    EXPECT_TRUE(hud->textBox()->visible());
    frames(5);
    EXPECT_GT(hud->progressiveText()->currentIdx(), shown);
    EXPECT_TRUE(events.empty());

    // Under read-skip or automatic play the empty stage hides nothing.
    for (bool* flag : {&setting->skipRead, &setting->autoPlay}) {
        *flag = true;
        // Each flag is tried alone and put back before the next pass, so neither result depends on
        // the other.
        tapEmptyStage();
        EXPECT_TRUE(hud->textBox()->visible());
        *flag = false;
    }

    // With the menu open no tap does anything.
    hud->animePlayer()->firePartButtonTriggeredEvent(UIFrame::MENU_PART);
    ASSERT_TRUE(hud->isMenuOpen());
    events.clear();
    hud->setLogText(text);
    tapAt(dialogueFrame());
    tapTextBox();
    tapEmptyStage();
    EXPECT_TRUE(events.empty());
    // No time passes after the text was set, so a completed typing could only come from the tap on
    // the text box.
    EXPECT_FALSE(hud->progressiveText()->isCompleted());
    EXPECT_TRUE(hud->textBox()->visible());
}

TEST_F(UIFrameTest, TheHistoryButtonIsHiddenOnAndroidAndHomeWhenTheExitIsDisabled)
{
    // The first row is the plain case with both buttons. Each of the others changes one option and
    // must lose only the button tied to it.
    const struct {
        int osType;
        bool disableExit;
        bool history;
        bool home;
    } cases[] = {{1, false, true, true}, {3, false, false, true}, {1, true, true, false}};
    for (const auto& c : cases) {
        make({.disableExitButton = c.disableExit, .osType = c.osType});
        EXPECT_EQ(hud->animePlayer()->getPartByName(UIFrame::HISTORY_PART) != nullptr, c.history) << c.osType;
        EXPECT_EQ(hud->animePlayer()->getPartByName(UIFrame::HOME_PART) != nullptr, c.home) << c.disableExit;
        // Each case makes a new HUD on the same screen, so the one before is taken off and
        // disposed first.
        hud->removeFromParent();
        hud->dispose();
    }
}

TEST_F(UIFrameTest, TheMenuSwitchesReadSkipAndAutomaticPlayEachOffForTheOther)
{
    make();
    // Fires the part's button without a touch, so the result does not depend on where the button
    // is drawn.
    const auto trigger = [this](const char* part) { hud->animePlayer()->firePartButtonTriggeredEvent(part); };
    // Set before the menu opens, because opening it is what has to end automatic play.
    setting->autoPlay = true;
    trigger(UIFrame::MENU_PART);
    EXPECT_FALSE(setting->autoPlay) << "opening the menu ends automatic play";
    EXPECT_EQ(hud->textBox()->text(), UIFrame::AUTO_PLAY_ENDED);
    trigger(UIFrame::SKIP_PART);
    EXPECT_TRUE(setting->skipRead);
    EXPECT_TRUE(hud->isMenuOpen()) << "the check box leaves the menu open";
    trigger(UIFrame::AUTOMATIC_PART);
    EXPECT_FALSE(setting->skipRead) << "automatic play switches read-skip off";
    EXPECT_TRUE(setting->autoPlay);
    EXPECT_EQ(hud->textBox()->text(), UIFrame::AUTO_PLAY_STARTED);
    EXPECT_FALSE(hud->isMenuOpen());
    // Leaves two seconds for the menu to finish closing before the event list is compared. The
    // read-skip switch adds no event of its own.
    frames(120);
    EXPECT_EQ(events,
              (std::vector<std::string>{UIFrame::MENU_OPEN, UIFrame::AUTO_BUTTON, UIFrame::MENU_CLOSE}));
}

TEST_F(UIFrameTest, TheMarkHidesWhileTypingOrFadingAndShowsWhenReadSkipCutsATypingShort)
{
    make();
    setting->skipRead = true;
    hud->setLogText("未読の場面の文");
    frames(2);
    EXPECT_TRUE(hud->isTextAnimating()) << "an unread scene types under read-skip";
    EXPECT_FALSE(hud->prompt()->visible());
    // Changed while the first text is still typing. The next text then counts as read and must
    // appear whole within the call.
    read = true;
    hud->setLogText("既読");
    EXPECT_EQ(hud->textBox()->text(), "既読");
    EXPECT_FALSE(hud->isTextAnimating());
    EXPECT_TRUE(hud->prompt()->visible());
    // Enough time for leftover ticks of the first text to show, had they not been stopped.
    frames(60);
    EXPECT_EQ(hud->textBox()->text(), "既読") << "the old typing writes nothing over it";
    // An empty optional means that no glyph limit is set at all.
    EXPECT_FALSE(hud->textBox()->field().revealedGlyphs()) << "all of it shows";

    // A 1 marks a transition as running and hides the mark, and a 0 brings it back.
    hud->onTransitionChange(1);
    EXPECT_FALSE(hud->prompt()->visible());
    hud->onTransitionChange(0);
    EXPECT_TRUE(hud->prompt()->visible());
}

} // namespace
} // namespace vesk::adventure::display
