// The story player screen over fixture stories: loading, the paragraph loop and its timing, the
// HUD's requests, the back-log, errors and the end of a story.

#include "vesk/adventure/AdventureTestSupport.hpp"

#include "vesk/HubStack.hpp"

#include "vesk/adventure/display/LoadingDialog.hpp"
#include "vesk/adventure/display/LogDialog.hpp"
#include "vesk/adventure/display/Prompt.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/model/StoryService.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/Button.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace vesk::adventure {
namespace {

namespace fs = std::filesystem;
using testsupport::story;

// Drives the story player through small stories written as XML strings and checks what it shows,
// plays, sends and reports. A test normally opens a story, waits with untilPlaying() until the HUD
// has opened, then moves on with step() for time, next() for a tap, or events sent to the HUD as
// if a button had been pressed. The screen, stage, audio, channel and error list belong to the
// shared fixture, so loops that open several stories close the screen before the next one. The
// parameterised suite covers the advance timer, and a later fixture adds the hub for the end of a
// story.
class AdventureScreenTest : public testsupport::AdventureTest {
protected:
    // Counts every TRANSITION_CHANGE the screen sends.
    void recordTransitions()
    {
        // Listens on the screen that exists at the moment of the call, so it comes after open(),
        // and changes announced before it are not in the list.
        transitionListener = screen->addEventListener(Adventure::TRANSITION_CHANGE, [this](engine::Event& e) {
            transitionCounts.push_back(*e.dataAs<int>());
        });
    }

    // Belongs to the derived fixture, so it is destroyed before the screen and stage held by the
    // base fixture.
    engine::ListenerHandle transitionListener;
    // The counts in the order they were announced. The list is not cleared between steps, so the
    // checks compare the whole history so far.
    std::vector<int> transitionCounts;
};

// The first paragraph has a speaker and the second has none; one advance leads from index 0 to
// index 1.
const std::string kTwoLines =
    "<scene id='s1'><p><text speaker='ハル'>はじめ</text></p><p><text>つぎ</text></p></scene>";

TEST_F(AdventureScreenTest, ThePrologueLoadsBehindTheBlackDialogAndShowsItsFirstParagraphOnceTheHudHasOpened)
{
    open(story(kTwoLines));
    ASSERT_TRUE(screen->loadingDialog());
    EXPECT_TRUE(screen->loadingDialog()->parent()) << "the dialog covers the screen while loading";
    // Stops at the first frame that has a HUD, which is before its opening has ended.
    // untilPlaying() would run past this moment, and the checks on the waiting first paragraph
    // need it.
    for (int frame = 0; frame < 600 && !screen->uiFrame(); ++frame) {
        frames(1);
    }
    // The message takes the first recorded error if there is one, so a failed load names its cause
    // instead of only reporting a missing HUD.
    ASSERT_TRUE(screen->uiFrame()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_FALSE(screen->loadingDialog()->parent());
    EXPECT_FALSE(screen->loadingDialog()->disposed()) << "taken off, not disposed";
    EXPECT_FALSE(hud().initialized());
    EXPECT_TRUE(hud().progressiveText()->text().empty()) << "the first paragraph waits for the HUD's opening";
    EXPECT_FALSE(screen->canProceed()) << "no advance before the HUD has opened";
    ASSERT_TRUE(untilPlaying());
    EXPECT_TRUE(hud().initialized());
    EXPECT_EQ(hud().progressiveText()->text(), "はじめ");
    EXPECT_EQ(hud().speakerName(), "ハル");
    EXPECT_EQ(screen->scenarioName(), "story");
    // Loading has finished by now, so a second sample would mean that the same load had been
    // measured twice.
    EXPECT_EQ(hitsOf("timing").size(), 1u) << "one timing sample per load";
    EXPECT_EQ(hitsOf("timing").front().get("utl"), std::optional<std::string>("story"));
    EXPECT_TRUE(Vesk::debugContext.contains("advLoading"));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(rig.errors.empty()) << rig.errors.front();
}

TEST_F(AdventureScreenTest, AHandOverWithoutAScenarioGoesHomeAndLoadsNothing)
{
    // Two ways to arrive without a scenario: no screen parameter at all, and a parameter whose
    // scenario id is empty.
    for (const bool withParam : {false, true}) {
        auto handOver = std::make_shared<common::ScreenArgs>();
        handOver->assets = root;
        if (withParam) {
            handOver->nextScreenParameter =
                std::make_shared<screenparam::ADVScreenParam>("", std::nullopt, std::nullopt, "");
        }
        // The loader is shared by both passes, so the check compares with the count taken just
        // before this mount rather than with zero.
        const int loads = rig.loader->started;
        mount(handOver);
        int homes = 0;
        // Attached after mount() has returned, so the HOME it counts has to be sent during the
        // three frames that follow.
        const auto listener = screen->addEventListener(Adventure::HOME, [&](engine::Event&) { ++homes; });
        frames(3);
        EXPECT_EQ(homes, 1) << withParam;
        EXPECT_FALSE(screen->loadingDialog()) << withParam;
        EXPECT_EQ(rig.loader->started, loads) << withParam;
        closeScreen();
    }
}

// One row of the timer table: the paragraph under test, the two play settings, whether its scene
// counts as read, and what is expected once it is shown.
struct WaitCase {
    const char* name;
    std::string paragraph;
    bool autoPlay;
    bool skipRead;
    bool read;
    // The expected wait in seconds; an empty value means that no timer is pending and the
    // paragraph stays until the reader advances.
    std::optional<double> delay;
    // The stems of the sounds the paragraph starts, compared in order; an empty list demands
    // silence.
    std::vector<std::string> sounds;
};

class AdventureWaitTest : public AdventureScreenTest, public ::testing::WithParamInterface<WaitCase> {};

// The leading empty paragraph gives the test time to change the settings before the paragraph
// under test is entered. Its own 2 s wait is checked first, then used up by step(2.0) to arrive at
// index 1.
TEST_P(AdventureWaitTest, TheAdvanceTimerFollowsTheParagraph)
{
    const auto& c = GetParam();
    // The first paragraph has no text and advances by itself into the one under test.
    open(story("<scene id='s1'><p/>" + c.paragraph + "<p><text>後</text></p></scene>"), "story",
         [&](screenparam::ADVScreenParam& param) {
             // Lists the opened scene among the reader's scenes. Both ids have to match the story
             // opened here, test/story and s1, for the scene to count as read.
             if (c.read) {
                 auto scene = std::make_shared<data::CmddStorySceneStatus>();
                 scene->scenarioId = "test/story";
                 scene->sceneId = "s1";
                 param.sceneList.push_back(scene);
             }
         });
    ASSERT_TRUE(untilPlaying()) << (rig.errors.empty() ? "" : rig.errors.front());
    // Set while the empty paragraph is still waiting, so the paragraph under test is the first one
    // entered with these values.
    screen->setting()->autoPlay = c.autoPlay;
    screen->setting()->skipRead = c.skipRead;
    (void)takePlays();
    ASSERT_EQ(screen->pendingAdvanceDelay(), std::optional<double>(2.0)) << "a paragraph without text";
    step(2.0);
    ASSERT_EQ(screen->currentPIndex(), 1);
    EXPECT_EQ(screen->pendingAdvanceDelay(), c.delay) << c.name;
    // The plays recorded up to the first paragraph were taken off before the step, so only sounds
    // started by the paragraph under test are compared.
    EXPECT_EQ(takePlays(), c.sounds) << c.name;
    // Checked without any further step, so the text cannot have been typed out one character at a
    // time.
    if (c.skipRead && c.read) {
        EXPECT_EQ(shownText(), "一二三四五六七八九十") << "the whole text at once";
    }
}

// The voice comes before the sound effect, and the expected lists keep that order. The same
// paragraph serves four cases, so their different waits come from the settings and the read state
// alone.
const std::string kVoiceAndTenChars =
    "<p><voice ref='v_three'/><se ref='se_step'/><text>一二三四五六七八九十</text></p>";

// The same ten characters wait 2.2 s alone and 3.5 s with the 3 s voice. Read-skip shortens the
// wait to 0.3 s and drops the sounds only if the scene is read; in an unread scene the result
// equals that of a reader who advances by hand.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdventureWaitTest,
    ::testing::Values(WaitCase{"no text and no voice", "<p/>", false, false, false, 2.0, {}},
                      WaitCase{"a 3 s voice and 10 characters under automatic play",
                               kVoiceAndTenChars,
                               true,
                               false,
                               false,
                               3.5,
                               {"v_three", "se_step"}},
                      WaitCase{"10 characters under automatic play",
                               "<p><text>一二三四五六七八九十</text></p>",
                               true,
                               false,
                               false,
                               2.2,
                               {}},
                      WaitCase{"the reader advances",
                               kVoiceAndTenChars,
                               false,
                               false,
                               false,
                               std::nullopt,
                               {"v_three", "se_step"}},
                      WaitCase{"read-skip in a read scene", kVoiceAndTenChars, false, true, true, 0.3, {}},
                      WaitCase{"read-skip in an unread scene",
                               kVoiceAndTenChars,
                               false,
                               true,
                               false,
                               std::nullopt,
                               {"v_three", "se_step"}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a case name, and names must
        // be unique in the suite. Dropping the rest turns "no text and no voice" into
        // "notextandnovoice", so two descriptions must not differ in spaces or punctuation alone.
        std::string name;
        for (const char c : std::string(info.param.name)) {
            // isalnum() is undefined for negative values other than EOF, which a plain char can
            // hold, hence the cast.
            if (std::isalnum(static_cast<unsigned char>(c))) {
                name += c;
            }
        }
        return name;
    });

TEST_F(AdventureScreenTest, TwoTransitionsAnnounceTheirCountsAndATapClearsThemWithOneZero)
{
    // The transitions last 1 s and 2 s and start together, so they end apart. Nothing taps here:
    // the count falls as each one runs out.
    open(story("<scene id='s1'><p/><p><transition type='black-in' length='1'/>"
               "<transition type='white-out' length='2'/><text>ab</text></p><p><text>c</text></p></scene>"));
    ASSERT_TRUE(untilPlaying());
    // The empty first paragraph leaves room to attach the listener before the transitions start,
    // so their announcements 1 and 2 are recorded.
    recordTransitions();
    step(2.0);
    EXPECT_EQ(transitionCounts, (std::vector<int>{1, 2}));
    step(1.0);
    // A small step beyond the exact end, so that the end of the 1 s transition has been handled
    // before the count is compared. The same is done for the 2 s one below.
    step(0.01);
    EXPECT_EQ(transitionCounts, (std::vector<int>{1, 2, 1}));
    step(1.0);
    step(0.01);
    EXPECT_EQ(transitionCounts, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_EQ(screen->transitionCount(), 0);
}

TEST_F(AdventureScreenTest, ATapHalfASecondIntoATransitionShowsTheNextParagraphWhoseMarkPlaysOnceTyped)
{
    open(story("<scene id='s1'><p><transition type='black-in' length='2'/><text>ab</text></p>"
               "<p><text>cd</text></p></scene>"));
    ASSERT_TRUE(untilPlaying());
    recordTransitions();
    // A quarter of the 2 s transition has run, so the tap meets it in progress. Its start came
    // before recordTransitions(), which is why the list below holds no 1.
    step(0.5);
    next();
    EXPECT_EQ(screen->currentPIndex(), 1);
    EXPECT_EQ(transitionCounts, (std::vector<int>{0})) << "the cleared transition is announced once";
    EXPECT_FALSE(hud().isTransitionAnimating());
    EXPECT_FALSE(hud().prompt()->visible()) << "typing";
    // Ends 3 s after playing began, past the 2 s at which the cleared transition would have
    // finished, so a late end would show up as an extra count. It also leaves time to type "cd".
    step(2.5);
    EXPECT_EQ(shownText(), "cd");
    EXPECT_TRUE(hud().prompt()->visible());
    EXPECT_EQ(transitionCounts, (std::vector<int>{0})) << "the cleared player's end is not counted";
    EXPECT_EQ(screen->transitionCount(), 0);
}

TEST_F(AdventureScreenTest, TheMenuStopsAutomaticPlayAndTheAutoButtonAdvancesOnceAfterTwoSeconds)
{
    // Four paragraphs, because the test stops at index 2 and an unwanted advance must still have
    // somewhere to go to be noticed.
    open(story("<scene id='s1'><p><text>一</text></p><p><text>二</text></p><p><text>三</text></p>"
               "<p><text>四</text></p></scene>"));
    ASSERT_TRUE(untilPlaying());
    // The auto button: after 2 s the next paragraph.
    hud().dispatchEventWith(display::UIFrame::AUTO_BUTTON);
    // 1.9 s and then 0.2 s more enclose the 2 s mark, so the wait is checked from both sides.
    step(1.9);
    EXPECT_EQ(screen->currentPIndex(), 0);
    step(0.2);
    EXPECT_EQ(screen->currentPIndex(), 1);
    // A tap at 1 s gives one paragraph, not two.
    screen->setting()->autoPlay = false;
    hud().dispatchEventWith(display::UIFrame::AUTO_BUTTON);
    step(1.0);
    next();
    EXPECT_EQ(screen->currentPIndex(), 2);
    // This ends 2.5 s after the button was pressed, when its 2 s timer would have fired. Staying
    // at index 2 shows that the tap took that timer's place.
    step(1.5);
    EXPECT_EQ(screen->currentPIndex(), 2);
    // The menu opened at 1 s stops it, and closing it does not restart it.
    hud().dispatchEventWith(display::UIFrame::AUTO_BUTTON);
    step(1.0);
    hud().dispatchEventWith(display::UIFrame::MENU_OPEN);
    hud().dispatchEventWith(display::UIFrame::MENU_CLOSE);
    // Far longer than the 1 s that was left when the menu opened, so a timer that had merely been
    // paused would have fired by now.
    step(5.0);
    EXPECT_EQ(screen->currentPIndex(), 2);
    EXPECT_FALSE(screen->pendingAdvanceDelay());
}

TEST_F(AdventureScreenTest, MusicFollowsTheParagraphsAndEachParagraphFadesTheVoiceOut)
{
    // The four paragraphs cover the states of bgm: a named song, no attribute, "_clear" and an
    // empty value. Only the empty value is expected to stop the music.
    open(
        story("<scene id='s1'><p bgm='m_song' bgmEffect='fade-in'><voice ref='v_three'/><text>a</text></p>"
              "<p><text>b</text></p><p bgm='_clear'><text>c</text></p><p bgm=''><text>d</text></p></scene>"));
    ASSERT_TRUE(untilPlaying());
    EXPECT_EQ(takePlays(), (std::vector<std::string>{"m_song", "v_three"}));
    // Looks at the voices still active in the audio engine, because takePlays() tells which sounds
    // started but not which have ended. Sounds are matched by file name without folder or
    // extension.
    const auto sounding = [this](const std::string& stem) {
        const auto voices = audio->activeVoices();
        return std::any_of(voices.begin(), voices.end(),
                           [&](const auto& voice) { return fs::path(voice.sound).stem() == stem; });
    };
    next();
    // Two clocks have to move together: step() takes seconds and audio->advance() takes
    // milliseconds, so 1.1 is paired with 1100.
    step(1.1);
    audio->advance(1100);
    EXPECT_FALSE(sounding("v_three")) << "the next paragraph fades the voice out over 1 s";
    EXPECT_TRUE(sounding("m_song")) << "an absent bgm keeps the music";
    next();
    // The same wait after which the empty bgm below has gone silent, so "_clear" is given just as
    // long to fade and still does not.
    step(3.1);
    audio->advance(3100);
    EXPECT_TRUE(sounding("m_song")) << "\"_clear\" keeps the music";
    next();
    step(3.1);
    audio->advance(3100);
    EXPECT_FALSE(sounding("m_song")) << "an empty bgm fades it out";
    // The first check already took the two starts, so an empty list here means that no later
    // paragraph started or restarted a sound.
    EXPECT_TRUE(takePlays().empty());
}

TEST_F(AdventureScreenTest, BackgroundsStackAndAnEmptyOneRemovesThemAll)
{
    // The expected depth runs 1, 2, 2, 0: a new background is added over the old one, a paragraph
    // without the attribute leaves the stack alone, and an empty attribute clears it.
    open(story(
        "<scene id='s1'><p background='bg_hill'><text>a</text></p><p background='bg_room'><text>b</text></p>"
        "<p><text>c</text></p><p background=''><text>d</text></p></scene>"));
    ASSERT_TRUE(untilPlaying());
    EXPECT_EQ(screen->backgroundLayer()->numChildren(), 1u);
    next();
    EXPECT_EQ(screen->backgroundLayer()->numChildren(), 2u);
    next();
    EXPECT_EQ(screen->backgroundLayer()->numChildren(), 2u);
    next();
    EXPECT_EQ(screen->backgroundLayer()->numChildren(), 0u);
}

TEST_F(AdventureScreenTest, TheBackLogHoldsEachTextWithItsSpeakerAndTheReadersName)
{
    // No user and an empty name both fall back to the default name. The third name contains the
    // placeholder itself and must come out unchanged, so an inserted name may not be substituted a
    // second time.
    for (const auto& [given, name] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "ミレア"}, {"", "ミレア"}, {"アイ{0}", "アイ{0}"}}) {
        // The current user is global state that outlives each pass, so it is reset before the case
        // without a user and the ones after it.
        Vesk::currentUser.reset();
        if (given) {
            Vesk::currentUser =
                std::make_shared<vesk::model::Profile>(1, *given, "n", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        open(story(
            "<scene id='s1'><p><text speaker='{0}'>やあ{0}</text></p><p><text>地の文</text></p></scene>"));
        ASSERT_TRUE(untilPlaying());
        EXPECT_EQ(hud().speakerName(), name);
        next();
        // One advance gives two entries, so the paragraph on display is already logged. The
        // bracketed speaker line appears only for the text that names a speaker.
        EXPECT_EQ(screen->scenarioLog(),
                  (std::vector<std::string>{"【" + name + "】\nやあ" + name, "地の文"}));
        hud().dispatchEventWith(display::UIFrame::LOG_BUTTON);
        const auto log = topPopUp<display::LogDialog>();
        ASSERT_TRUE(log);
        log->validate();
        EXPECT_FALSE(hud().textBox()->visible());
        // Each entry is followed by a blank line, the last one included.
        EXPECT_EQ(log->textArea()->text(), "【" + name + "】\nやあ" + name + "\n\n地の文\n\n");
        log->okButton()->dispatchEventWith(engine::Button::TRIGGERED);
        EXPECT_TRUE(hud().textBox()->visible());
        EXPECT_FALSE(topPopUp<display::LogDialog>());
        closeScreen();
    }
}

TEST_F(AdventureScreenTest, TheSpaceKeyAdvancesOnlyWhileTheScreenMayProceed)
{
    open(story(kTwoLines));
    // Stops while the HUD is still opening, so the key press below arrives when the screen may not
    // yet proceed.
    for (int frame = 0; frame < 600 && !screen->uiFrame(); ++frame) {
        frames(1);
    }
    stage->keyUp(engine::KeyboardEvent::SPACE);
    EXPECT_EQ(screen->currentPIndex(), 0) << "nothing while the HUD opens";
    ASSERT_TRUE(untilPlaying());
    // Sent once the screen may proceed, so it is the key itself that is refused here and not the
    // moment.
    stage->keyUp('A');
    EXPECT_EQ(screen->currentPIndex(), 0);
    stage->keyUp(engine::KeyboardEvent::SPACE);
    EXPECT_EQ(screen->currentPIndex(), 1);
}

TEST_F(AdventureScreenTest, HomeAsksAndLeavesWithoutAReportUnlessTheExitIsDisabled)
{
    for (const bool disabled : {false, true}) {
        open(story(kTwoLines), "story",
             [&](screenparam::ADVScreenParam& param) { param.disableExitButton = disabled; });
        ASSERT_TRUE(untilPlaying());
        int homes = 0;
        const auto listener = screen->addEventListener(Adventure::HOME, [&](engine::Event&) { ++homes; });
        hud().dispatchEventWith(display::UIFrame::HOME_BUTTON);
        const auto question = topPopUp<common::YesNoDialog>();
        if (disabled) {
            EXPECT_FALSE(question);
        } else {
            ASSERT_TRUE(question);
            // Answers the question without a real button press. The result is set before CLOSED is
            // sent, so that it is in place when the screen handles the event.
            question->result = common::PopUpDialogBase::RESULT_YES;
            question->dispatchEventWith(common::SspjBasedControl::CLOSED);
            EXPECT_FALSE(args->nextScreenParameter.has_value()) << "the hand-over is cleared";
        }
        EXPECT_EQ(homes, disabled ? 0 : 1);
        // Leaving through home is not the end of the story, so no CmdEndStory goes out even when
        // the reader agrees.
        EXPECT_TRUE(channel->sent.empty());
        closeScreen();
    }
}

// With the hub installed, so that the tutorial flags are kept.
class AdventureEndTest : public AdventureScreenTest {
protected:
    vesk::testing::HubStack hub;
};

TEST_F(AdventureEndTest, TheEndSetsTheFlagThenTheNextTapReportsOnceAndTheReplyClosesIntoTheStoryMenu)
{
    // Written and mounted by hand instead of through open(), whose stories lie under test/,
    // because this id has to reach the screen and is expected back as the scriptId of the report.
    const std::string prologue = "story_main/story_main_00/story_main_00";
    vesk::testing::writeBytes(
        res() / "adv/scenario" / (prologue + ".xml"),
        "<scenario><defs/><scenes><scene id='s1'><p><text>a</text></p></scene></scenes></scenario>");
    auto param =
        std::make_shared<screenparam::ADVScreenParam>(prologue, std::nullopt, std::nullopt, "urn:adv:main");
    args->assets = root;
    args->nextScreenParameter = param;
    mount(args);
    ASSERT_TRUE(untilPlaying());
    int closes = 0;
    const auto listener = screen->addEventListener(Adventure::CLOSE, [&](engine::Event&) { ++closes; });
    EXPECT_FALSE(Vesk::isTutorialCompleted("0thStoryTutorial"));
    // The only paragraph is showing, so this tap reaches the end: the flag is set and the end is
    // logged, but the report waits for another tap.
    next();
    EXPECT_FALSE(screen->canProceed());
    EXPECT_TRUE(Vesk::isTutorialCompleted("0thStoryTutorial")) << "set as the end is reached";
    EXPECT_FALSE(Vesk::isTutorialCompleted("1stStoryTutorial"));
    EXPECT_TRUE(channel->sent.empty()) << "the last text stays until the next tap";
    EXPECT_EQ(hitsOf("event").back().get("el"), std::optional<std::string>("end"));
    // The first of these inputs sends the report. The second tap and the space key arrive while
    // the reply is still outstanding and must not send it again.
    next();
    next();
    stage->keyUp(engine::KeyboardEvent::SPACE);
    ASSERT_EQ(sentCommands(), std::vector<int>{data::CmdEndStory::CMD}) << "once, however often she taps";
    const auto sent = channel->lastSent<data::CmdEndStory>();
    EXPECT_EQ(sent->sceneId, std::optional<std::string>("s1"));
    EXPECT_EQ(sent->scriptId, std::optional<std::string>(prologue));
    data::CmdEndStoryResp reply;
    auto unlocked = std::make_shared<data::CmddHomeStoryPopup>();
    unlocked->storyName = "次の話";
    reply.stories = std::vector{unlocked};
    channel->reply(std::make_shared<data::CmdEndStoryResp>(reply));
    EXPECT_EQ(closes, 1);
    const auto back = args->parameterAs<screenparam::StoryScreenParam>();
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->screenJump);
    // The return link given as the last argument of the screen parameter comes back as the jump
    // target.
    EXPECT_EQ(back->screenJump->urn(), "urn:adv:main");
    ASSERT_TRUE(back->popUpInfos);
    EXPECT_EQ(back->popUpInfos->front()->storyName, std::optional<std::string>("次の話"));
}

TEST_F(AdventureScreenTest, AnEmptyReturnLinkAndNoStoriesHandBackNothingAndAFailedSendOffersTheRetry)
{
    open(story("<scene id='s1'><p><text>a</text></p></scene>"), "story",
         [](screenparam::ADVScreenParam& param) { param.returnLink.clear(); });
    ASSERT_TRUE(untilPlaying());
    next();
    // Makes the tap that sends the report fail. It is set after the tap that only reaches the end,
    // which sends nothing.
    channel->nextResult = -1;
    next();
    const auto retry = topPopUp<common::CommandRetryDialog>();
    ASSERT_TRUE(retry) << "a send that could not go out offers the retry";
    // Restored before the answer is given, because agreeing to the retry sends the command again
    // straight away.
    channel->nextResult = 0;
    retry->result = common::PopUpDialogBase::RESULT_YES;
    retry->dispatchEventWith(common::SspjBasedControl::CLOSED);
    // The channel records the failed attempt too, so one failure and one retry make two entries.
    ASSERT_EQ(sentCommands(), (std::vector<int>{data::CmdEndStory::CMD, data::CmdEndStory::CMD}));
    data::CmdEndStoryResp reply;
    // A list that is present but empty, unlike a missing one; it must not lead to pop-up
    // information in the hand-over.
    reply.stories.emplace();
    channel->reply(std::make_shared<data::CmdEndStoryResp>(reply));
    const auto back = args->parameterAs<screenparam::StoryScreenParam>();
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->screenJump);
    EXPECT_FALSE(back->popUpInfos);
    EXPECT_EQ(channel->networkErrors, 0);
}

TEST_F(AdventureScreenTest, AFirstSceneWithoutParagraphsEndsAtOnceAndStandAloneTheEndTapQuits)
{
    // Built directly and without a hand-over, which is what puts the screen into standalone mode;
    // it then waits for start() to be given a file.
    screen = std::make_shared<Adventure>(screenServices());
    stage->addChild(screen);
    screen->validate();
    EXPECT_TRUE(screen->standaloneMode());
    EXPECT_FALSE(screen->loadingDialog()) << "nothing loads before start";
    const auto file = res() / "adv/scenario/test/empty.xml";
    vesk::testing::writeBytes(file, story("<scene id='s1'/>"));
    // The projects the shell would find in the resource tree.
    for (const auto& [id, project] : root->getAllProjects()) {
        screen->layer()->addProject(id, project);
    }
    screen->start(file.string());
    // Waits for the HUD and not for canProceed(), which stays false because the story is already
    // at its end. The uiFrame() test comes first so that hud() is not used before there is one.
    for (int frame = 0; frame < 600 && !(screen->uiFrame() && hud().initialized()); ++frame) {
        frames(1);
    }
    ASSERT_TRUE(screen->uiFrame()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_FALSE(screen->canProceed()) << "the end, without a paragraph";
    next();
    // In standalone mode the tap at the end quits instead of reporting, so the channel stays
    // empty.
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(channel->sent.empty());
}

TEST_F(AdventureScreenTest, NothingReachesTheScreenOnceItIsDisposed)
{
    // Leaves several things unfinished when the screen closes: a 2 s transition, a text still
    // being typed and the automatic advance.
    open(story(
        "<scene id='s1'><p><transition type='black-in' length='2'/><text>長い文がまだ打たれている</text></p>"
        "<p><text>b</text></p></scene>"));
    ASSERT_TRUE(untilPlaying());
    hud().dispatchEventWith(display::UIFrame::AUTO_BUTTON);
    // Only a weak reference, so that the test does not keep the screen alive itself. If it has not
    // expired at the end, some timer or listener still holds it.
    const std::weak_ptr<Adventure> weak = screen;
    closeScreen();
    stage->keyUp(engine::KeyboardEvent::SPACE);
    // Longer than both the 2 s transition and the 2 s automatic wait, so anything left running
    // would have fired by now.
    step(3.0);
    frames(10);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_TRUE(channel->sent.empty());
    EXPECT_TRUE(weak.expired()) << "no call keeps the screen";
}

TEST_F(AdventureScreenTest, ErrorsReachTheReporterWithTheirTextsAndNothingIsReported)
{
    // Plays a story until its first error and returns that text, or an empty string if 600 frames
    // pass without one. It closes the screen and clears the errors afterwards, so each call stands
    // alone.
    const auto failure = [this](const std::string& xml) {
        open(xml);
        const std::string error = errorOf([this] {
            for (int frame = 0; frame < 600 && rig.errors.empty(); ++frame) {
                frames(1);
                // Taps as soon as the story plays, because some of the errors come from the second
                // paragraph.
                if (playing()) {
                    next();
                    next();
                }
            }
        });
        closeScreen();
        rig.errors.clear();
        return error;
    };
    EXPECT_EQ(failure("<scenario><defs/><scenes/></scenario>"),
              "The scenario has no scene: story (" + (res() / "adv/scenario/test/story.xmlz").string() + ")");
    EXPECT_EQ(failure(story("<scene id='s1'><p><text>a</text></p></scene>",
                            "<cast id='idle' src='../../cast/cast.ssae'/>")),
              "")
        << "a declared anime that no step plays";
    EXPECT_EQ(
        failure(story("<scene id='s1'><p><enter ref='mika' anime='normal' x='0' y='0'/><text>a</text></p>"
                      "<p><enter ref='mika' anime='normal' x='0' y='0'/><text>b</text></p></scene>",
                      testsupport::castDef("mika"))),
        "enterタグで指定された id=mika は既に表示されています");
    // Scene x, which would bring ren on, comes after the cue in s1, so the cue finds a declared
    // cast that is not on the stage.
    EXPECT_EQ(failure(story("<scene id='s1'><p><cue ref='ren' anime='normal'/><text>a</text></p></scene>"
                            "<scene id='x'><p><enter ref='ren' anime='normal' x='0' y='0'/></p></scene>",
                            testsupport::castDef("ren"))),
              "id=ren は表示されていません");
    EXPECT_EQ(failure(story("<scene id='s1'><p background='bg_none'><text>a</text></p></scene>")),
              "指定された背景はロードされていません:bg_none");
    EXPECT_EQ(failure(story("<scene id='s1'><p><enterAvatar ref='me' x='0' y='0'/><text>a</text></p>"
                            "<p><enterAvatar ref='me' x='0' y='0'/><text>b</text></p></scene>",
                            "<avatar id='me' characterId='1'/>")),
              "enterAvatarタグで指定された id=me は既に表示されています");
    // No avatar is declared here at all, and the text is the same as for a cast that is not shown.
    EXPECT_EQ(failure(story("<scene id='s1'><p><exitAvatar ref='me'/><text>a</text></p></scene>")),
              "id=me は表示されていません");
    // A cast whose cell map is missing.
    {
        std::ifstream in(res() / "adv/cast/cast.ssae", std::ios::binary);
        std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // 24 is the length of the searched element: 7 for the opening tag, 9 for the file name and
        // 8 for the closing tag. If the fixture lost this element, find() would return npos and
        // replace() would throw.
        xml.replace(xml.find("<value>cast.ssce</value>"), 24, "<value>none.ssce</value>");
        vesk::testing::writeBytes(res() / "adv/cast/broken.ssae", xml);
    }
    // Only the start of the text is compared, so the details of the failed load may change without
    // breaking the test.
    EXPECT_TRUE(
        failure(story("<scene id='s1'><p><enter ref='gone' anime='normal' x='0' y='0'/><text>a</text></p>"
                      "</scene>",
                      "<cast id='gone' src='../../cast/broken.ssae'/>"))
            .starts_with(".sspjロード失敗: "));
    EXPECT_TRUE(channel->sent.empty());
}

TEST_F(AdventureScreenTest, AFileThatCannotBeReadAndAnEmptyUrlFailWithTheirTexts)
{
    // No test writes a scenario under this id, so the load itself fails, before there is any XML
    // to parse.
    auto param =
        std::make_shared<screenparam::ADVScreenParam>("test/missing", std::nullopt, std::nullopt, "");
    args->assets = root;
    args->nextScreenParameter = param;
    mount(args);
    frames(5);
    ASSERT_FALSE(rig.errors.empty());
    EXPECT_EQ(rig.errors.front(), "シナリオXMLファイルをロードできませんでした: " +
                                      vesk::model::StoryService::getScenarioFileUrl("test/missing"));
    try {
        // An empty URL throws straight out of start(), unlike the failed load above, which arrives
        // through the error list. ADD_FAILURE is reached only if nothing was thrown.
        screen->start("");
        ADD_FAILURE() << "an empty URL starts nothing";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "scenarioUrl is null");
    }
}

} // namespace
} // namespace vesk::adventure
