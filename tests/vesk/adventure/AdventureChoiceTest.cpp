// The story player's choices and jumps over small stories written here: the animated choice, the
// sliding list of locked options with the key question, the shortage and the unlock request with
// its retry, the jumps inside a file, into another file and to the end, and their errors.

#include "vesk/adventure/AdventureTestSupport.hpp"

#include "vesk/adventure/display/ChoiceDialog.hpp"
#include "vesk/adventure/display/DialogWithTransition.hpp"
#include "vesk/adventure/display/LoadingDialog.hpp"
#include "vesk/adventure/display/LockedChoiceDialog.hpp"
#include "vesk/adventure/display/LockedChoiceItemRenderer.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/app/ArgumentError.hpp"

#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/List.hpp"

#include <gtest/gtest.h>

#include <set>

namespace vesk::adventure {
namespace {

namespace fs = std::filesystem;
using testsupport::story;

// Characters 2 and 3 both need this item, so a key spent on one is missing for the other.
constexpr std::int32_t kKeyItem = 7;

// Adds to the adventure fixture what a player does at a choice: tapping a button or a row,
// answering a pop-up, and waiting for a text to appear. Time passes only through tick, ticks and
// the inherited helpers, so a test must advance it before it looks at anything that moves.
class AdventureChoiceTest : public testsupport::AdventureTest {
protected:
    // Opens the story with one key of item 7 for characters 2 and 3, and one key in stock.
    void openWithKeys(const std::string& xml, std::int32_t stock = 1)
    {
        // The callback changes the parameters the story is opened with. It copies the stock, so it
        // does not depend on this call's arguments staying alive.
        open(xml, "story", [stock](screenparam::ADVScreenParam& param) {
            for (const std::int32_t charId : {2, 3}) {
                auto key = std::make_shared<data::CmddStoryCharacterKey>();
                key->keyItemName = "星の鍵";
                key->characterId = charId;
                key->keyItemId = kKeyItem;
                key->num = 1;
                param.keyList.push_back(key);
            }
            // The stock is counted by item, not by character: both key records above draw on this
            // one number.
            param.keyStockDic[kKeyItem] = stock;
        });
    }

    // The clock and the stage's frames, which move the sliding list.
    void tick(double seconds)
    {
        stage->advanceTime(seconds);
        step(seconds);
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Sixty frames make a second, so ticks(20) is a third of a second and ticks(10) a
            // sixth.
            tick(1.0 / 60);
        }
    }
    // The shown message of the topmost notice or question, its opening played.
    [[nodiscard]] std::string popUpText()
    {
        ticks(10);
        // The two kinds of pop-up keep their text in different places, so each is tried in turn;
        // with neither on top the result is empty.
        if (const auto notice = topPopUp<common::OkDialog>()) {
            return std::dynamic_pointer_cast<engine::TextField>(notice->messageField())->text();
        }
        if (const auto question = topPopUp<common::YesNoDialog>()) {
            // The message is the last child of the group. The cast to a reference throws if the
            // group is not a container, instead of letting a wrong type pass as an empty text.
            const auto& group = dynamic_cast<engine::DisplayObjectContainer&>(*question->messageGroup());
            return std::dynamic_pointer_cast<engine::TextField>(group.childAt(group.numChildren() - 1))
                ->text();
        }
        return "";
    }
    // Answers the topmost pop-up as its button would.
    void answer(int result)
    {
        const auto dialog = topPopUp<common::PopUpDialogBase>();
        // A failed assertion leaves only this helper, and the calling test runs on. The same holds
        // for the other helpers that assert.
        ASSERT_TRUE(dialog);
        // The result has to be set before the event, since the listeners read the answer while it
        // is dispatched.
        dialog->result = result;
        dialog->dispatchEventWith(common::SspjBasedControl::CLOSED);
    }
    void tapCentre(const engine::DisplayObject& object)
    {
        // Aims at the middle of the bounds: a box at x 100 with width 40 is tapped at x 120.
        const auto box = object.boundsIn(nullptr);
        tapAt(box.x + box.width / 2, box.y + box.height / 2);
    }
    // The list is not itself the pop-up but sits inside a wrapper that slides it. The result is
    // null when no such wrapper is on top or when it holds another kind of dialog.
    [[nodiscard]] std::shared_ptr<display::LockedChoiceDialog> lockedList() const
    {
        const auto wrapper = topPopUp<display::DialogWithTransition>();
        return wrapper ? std::dynamic_pointer_cast<display::LockedChoiceDialog>(wrapper->dialogScreen())
                       : nullptr;
    }
    void pickRow(int index)
    {
        const auto list = lockedList();
        ASSERT_TRUE(list);
        // Brings the rows up to date first, so that the one asked for exists and has its place
        // before it is tapped.
        list->list()->validate();
        auto* row = list->list()->rendererForIndex(index);
        ASSERT_NE(row, nullptr);
        tapCentre(*row);
    }
    // Writes a picture of the stage to the temporary folder. No test here compares it, so a change
    // in looks alone makes nothing fail.
    void savePng(const std::string& name)
    {
        stage->setColor(0x000000);
        engine::PngFile::write(fs::temp_directory_path() / name, rig.gl.renderer->snapshotStage(*stage));
    }
    // Steps until the HUD shows that text (or 600 frames).
    bool untilShown(const std::string& text)
    {
        // The condition is checked before each frame, so a text already on show costs no time. The
        // limit of 600 frames is ten seconds of story time and keeps a text that never comes from
        // hanging the test.
        for (int frame = 0; frame < 600 && !(playing() && shownText() == text); ++frame) {
            ticks(1);
        }
        return playing() && shownText() == text;
    }
};

// No option is locked, which leads to the animated buttons. The first two name scenes of this
// file; the third uses _end to finish the story.
const std::string kFreeChoice = "<scene id='c'><p><text>どの道？</text></p><select>"
                                "<option href='left'>左の道</option><option href='right'>右の道</option>"
                                "<option href='_end'>帰る</option></select></scene>"
                                "<scene id='left'><p><text>左へ</text></p></scene>"
                                "<scene id='right'><p><text>右へ</text></p></scene>";

TEST_F(AdventureChoiceTest, AFreeChoiceShowsOneButtonAnOptionTakesTheFirstTapAndJumpsToItsScene)
{
    open(story(kFreeChoice));
    ASSERT_TRUE(untilPlaying());
    next();
    const auto dialog = topPopUp<display::ChoiceDialog>();
    ASSERT_TRUE(dialog);
    // While the buttons are up the story cannot be tapped onward; only an option leads further.
    EXPECT_FALSE(screen->canProceed());
    EXPECT_FALSE(hud().textBox()->visible()) << "the text box steps aside for the buttons";
    for (std::size_t i = 0; i < display::ChoiceDialog::BUTTON_NAMES.size(); ++i) {
        // Compares two truths for each name: the buttons at 0, 1 and 2 must exist for the three
        // options, and those from 3 on must be absent.
        EXPECT_EQ(dialog->player()->getPartByName(display::ChoiceDialog::BUTTON_NAMES[i]) != nullptr, i < 3)
            << display::ChoiceDialog::BUTTON_NAMES[i];
    }
    ticks(20);
    savePng("vesk_adventure_free_choice.png");
    (void)takePlays();
    // Taps the second option first and then the first one. The first button's name has no number,
    // so _1 is the second button.
    tapCentre(*dialog->player()->getPartByName("adventure_select_1"));
    tapCentre(*dialog->player()->getPartByName("adventure_select"));
    ASSERT_TRUE(dialog->chosen());
    EXPECT_EQ(dialog->chosen()->text, "右の道") << "the second tap is ignored";
    // The plays were emptied just before the taps, so this single sound belongs to the accepted
    // one.
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_001"});
    ASSERT_TRUE(untilShown("右へ"));
    EXPECT_TRUE(dialog->disposed());
    EXPECT_FALSE(topPopUp<display::ChoiceDialog>());
    EXPECT_TRUE(hud().textBox()->visible());
    EXPECT_EQ(screen->scenarioLog().back(), "右へ");
    // The chosen option enters the back-log in brackets, between the paragraph before the choice
    // and the one after it.
    EXPECT_EQ(screen->scenarioLog().at(screen->scenarioLog().size() - 2), "\n「右の道」\n");
    // The choice is also reported, labelled with the text of the option.
    EXPECT_EQ(hitsOf("event").back().get("el"), std::optional<std::string>("右の道"));
}

TEST_F(AdventureChoiceTest, SixFreeOptionsFitTheButtonsAndASeventhRaisesTheArgumentError)
{
    const auto options = [](int count) {
        std::string xml = "<scene id='c'><p><text>?</text></p><select>";
        for (int i = 0; i < count; ++i) {
            xml += "<option href='_end'>" + std::to_string(i) + "</option>";
        }
        return story(xml + "</select></scene>");
    };
    open(options(6));
    ASSERT_TRUE(untilPlaying());
    next();
    ASSERT_TRUE(topPopUp<display::ChoiceDialog>());
    // With the first button unnumbered, _5 is the sixth and last.
    EXPECT_TRUE(topPopUp<display::ChoiceDialog>()->player()->getPartByName("adventure_select_5"));
    // The dialog is still open, as no option was taken, and is cleared away before the second
    // story opens.
    popUps->removeAllPopUps(true);
    closeScreen();

    open(options(7), "seven");
    ASSERT_TRUE(untilPlaying());
    try {
        next();
        // Reached only if next() does not throw; the catch below accepts no other kind of error
        // than an ArgumentError.
        ADD_FAILURE() << "seven options shown";
    } catch (const engine::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "");
    }
}

// Two locked options for different characters and a free one. The door scene jumps back to the
// choice, which lets a test meet the same select again after a key has been spent.
const std::string kLockedChoice = "<scene id='c'><p><text>どれ？</text></p><select>"
                                  "<option href='door' locked='yes' characterId='2'>扉を開ける</option>"
                                  "<option href='window' locked='yes' characterId='3'>窓を開ける</option>"
                                  "<option href='road'>道を行く</option></select></scene>"
                                  "<scene id='door'><p><text>扉の先</text></p><jump href='c'/></scene>"
                                  "<scene id='window'><p><text>窓の先</text></p></scene>"
                                  "<scene id='road'><p><text>道の先</text></p></scene>";

// A single locked option is enough to replace the buttons by the list, and the free options then
// move into it too.
TEST_F(AdventureChoiceTest, OneLockedOptionSlidesInTheWholeSelectAsPlatesWithWhiteOrBlackText)
{
    openWithKeys(story(kLockedChoice));
    ASSERT_TRUE(untilPlaying());
    next();
    EXPECT_FALSE(topPopUp<display::ChoiceDialog>());
    const auto wrapper = topPopUp<display::DialogWithTransition>();
    ASSERT_TRUE(wrapper);
    // One frame only, so that the list exists but is still on its way in.
    ticks(1);
    const auto list = lockedList();
    ASSERT_TRUE(list);
    EXPECT_GT(list->x(), 0) << "sliding in";
    // A whole transition time on top of the frame already played ends the slide for certain.
    tick(display::DialogWithTransition::TRANSITION_SECONDS);
    EXPECT_EQ(list->x(), 0) << "in, in 0.18 s";
    list->list()->validate();
    ASSERT_EQ(list->list()->dataProvider().size(), 3u) << "free and locked together";
    const auto colourOf = [&](int index) {
        auto& row = dynamic_cast<display::LockedChoiceItemRenderer&>(*list->list()->rendererForIndex(index));
        return row.textField()->format().color;
    };
    // Row 0 is locked and has white text; row 2 is free and has black text.
    EXPECT_EQ(colourOf(0), 0xFFFFFFu);
    EXPECT_EQ(colourOf(2), 0x000000u);
    auto& first = dynamic_cast<display::LockedChoiceItemRenderer&>(*list->list()->rendererForIndex(0));
    // The plate follows the option's characterId, here 2.
    EXPECT_EQ(first.picture()->texture(), screen->getChoiceTexture(2));
    EXPECT_EQ(first.y(), display::LockedChoiceDialog::PADDING_TOP);
    // The second row begins below the top padding, one row height and one gap.
    EXPECT_EQ(list->list()->rendererForIndex(1)->y(), display::LockedChoiceDialog::PADDING_TOP +
                                                          display::LockedChoiceItemRenderer::HEIGHT +
                                                          display::LockedChoiceDialog::GAP);
    savePng("vesk_adventure_locked_choice.png");
    // A row reused for the free option: the plain plate, black text.
    first.setData(&list->list()->dataProvider()[2]);
    // The same renderer now holds the free option. Text, colour and plate must all change, or a
    // reused row would keep the look of the locked option it showed before.
    first.validate();
    EXPECT_EQ(first.textField()->format().color, 0x000000u);
    EXPECT_EQ(first.textField()->text(), "道を行く");
    // Plate 0 is the one for an option without a character.
    EXPECT_EQ(first.picture()->texture(), screen->getChoiceTexture(0));
    savePng("vesk_adventure_locked_choice_reused.png");
}

TEST_F(AdventureChoiceTest, AKeyIsAskedForSpentOverTheServerAndASecondOptionOnTheSameKeyFindsItShort)
{
    openWithKeys(story(kLockedChoice));
    ASSERT_TRUE(untilPlaying());
    next();
    // Longer than the slide of 0.18 s, so the rows are in their final place when tapped.
    tick(0.2);
    pickRow(0);
    EXPECT_EQ(popUpText(), "星の鍵\u3000×\u30001\n\nキーを消費してストーリーを読みますか？");
    answer(common::PopUpDialogBase::RESULT_NO);
    // With row 0 still selected, a second tap on it would not change the selection; cleared, the
    // row can be picked again.
    EXPECT_EQ(lockedList()->list()->selectedIndex(), -1) << "no leaves the list open with nothing picked";
    EXPECT_TRUE(channel->sent.empty());
    pickRow(0);
    ASSERT_TRUE(topPopUp<common::YesNoDialog>()) << "the same row asks again";
    answer(common::PopUpDialogBase::RESULT_YES);
    // The request goes out on yes, and up to then the channel had sent nothing.
    ASSERT_EQ(sentCommands(), std::vector<int>{data::CmdUnlockStorySelection::CMD});
    const auto sent = channel->lastSent<data::CmdUnlockStorySelection>();
    // The request carries all that identifies the option: the story with its folder, the
    // character, the scene with the select, and the key item.
    EXPECT_EQ(sent->scriptId, std::optional<std::string>("test/story"));
    EXPECT_EQ(sent->characterId, 2);
    EXPECT_EQ(sent->sceneId, std::optional<std::string>("c"));
    EXPECT_EQ(sent->keyItemId, kKeyItem);
    channel->reply(std::make_shared<data::CmdUnlockStorySelectionResp>());
    // One key in stock less the one needed leaves 0, and this happens once the reply has come.
    EXPECT_EQ(screen->keyStockDic().at(kKeyItem), 0) << "the stock the server lowered";
    ASSERT_TRUE(untilShown("扉の先"));
    // The new text can appear before the list has finished sliding out, so the slide gets its time
    // too.
    tick(0.2);
    EXPECT_FALSE(topPopUp<display::DialogWithTransition>()) << "slid out";

    // Back at the choice: the other character's option needs the same item, now spent.
    next();
    // The paragraph of the door scene is followed by its jump, so one step leads back to the
    // choice.
    ASSERT_TRUE(untilShown("どれ？"));
    next();
    tick(0.2);
    // Goes through the shortage twice to show that closing the notice leaves the list usable and
    // the same row free to be picked again.
    for (int visit = 0; visit < 2; ++visit) {
        pickRow(1);
        // Character 3 needs one key, but the shared stock is 0 since character 2's option was
        // unlocked.
        EXPECT_EQ(popUpText(), "キー「星の鍵」が不足しています。\n\n1 個必要です。") << visit;
        answer(common::PopUpDialogBase::RESULT_OK);
        EXPECT_EQ(lockedList()->list()->selectedIndex(), -1);
    }
    EXPECT_EQ(channel->sent.size(), 1u) << "nothing sent for a shortage";
    // Row 2 is the free option: it asks no question, needs no key and sends no request.
    pickRow(2);
    ASSERT_TRUE(untilShown("道の先")) << "a free option of the list goes at once";
    EXPECT_EQ(channel->sent.size(), 1u);
}

TEST_F(AdventureChoiceTest, AnUnlockThatCannotBeSentOffersTheRetryWhoseNoRaisesTheNetworkError)
{
    openWithKeys(story(kLockedChoice));
    ASSERT_TRUE(untilPlaying());
    next();
    tick(0.2);
    pickRow(0);
    // Makes the channel refuse what it is given. The value stays in force, so the repeated attempt
    // below fails as well.
    channel->nextResult = -1;
    answer(common::PopUpDialogBase::RESULT_YES);
    ASSERT_TRUE(topPopUp<common::CommandRetryDialog>());
    answer(common::PopUpDialogBase::RESULT_YES);
    // The channel records refused attempts too, which makes the first try and the retry countable.
    EXPECT_EQ(channel->sent.size(), 2u) << "yes sends again";
    ASSERT_TRUE(topPopUp<common::CommandRetryDialog>());
    answer(common::PopUpDialogBase::RESULT_NO);
    EXPECT_EQ(channel->sent.size(), 2u);
    // Declining the retry raises the network error once. The key is not spent, as no reply ever
    // confirmed the unlock.
    EXPECT_EQ(channel->networkErrors, 1);
    EXPECT_EQ(screen->keyStockDic().at(kKeyItem), 1);
    EXPECT_TRUE(lockedList()) << "the list stays";
}

TEST_F(AdventureChoiceTest, TheOpenListGoesWithTheScreen)
{
    openWithKeys(story(kLockedChoice));
    ASSERT_TRUE(untilPlaying());
    next();
    tick(0.2);
    // Held past the closing of the screen so that its state can still be read afterwards.
    const auto list = lockedList();
    ASSERT_TRUE(list);
    closeScreen();
    EXPECT_FALSE(topPopUp<display::DialogWithTransition>());
    EXPECT_TRUE(list->disposed());
    // The list may outlive the screen while someone holds it, so its link to the screen has to be
    // cleared.
    EXPECT_EQ(list->adv, nullptr);
}

TEST_F(AdventureChoiceTest, UnderReadSkipTheScenesReachedThroughTheChoiceAndAJumpPassAtTheSkipDelay)
{
    open(story("<scene id='c'><p><text>?</text></p><select><option href='left'>左</option></select></scene>"
               "<scene id='left'><p><text>l1</text></p><p><text>l2</text></p><jump href='more'/></scene>"
               "<scene id='more'><p><text>m1</text></p></scene>"),
         "story", [](screenparam::ADVScreenParam& param) {
             // Marks all three scenes as read; one left out would not be passed at the skip delay.
             for (const char* id : {"c", "left", "more"}) {
                 auto read = std::make_shared<data::CmddStorySceneStatus>();
                 read->scenarioId = "test/story";
                 read->sceneId = id;
                 param.sceneList.push_back(read);
             }
         });
    // Set before the first paragraph plays, so that its delay is already the short one.
    screen->setting()->skipRead = true;
    ASSERT_TRUE(untilPlaying());
    EXPECT_EQ(screen->pendingAdvanceDelay(), Adventure::SKIP_READ_DELAY);
    tick(Adventure::SKIP_READ_DELAY);
    // The skip has passed the paragraph and brought up the select. Skipping goes no further: the
    // option must be tapped.
    ticks(20);
    const auto dialog = topPopUp<display::ChoiceDialog>();
    ASSERT_TRUE(dialog) << "the choice waits for her";
    tapCentre(*dialog->player()->getPartByName("adventure_select"));
    ASSERT_TRUE(untilShown("l1"));
    // The choice led to l1. One delay leads to l2 in the same scene and the next to m1 across the
    // jump, so neither a choice nor a jump ends the skipping.
    for (const char* text : {"l2", "m1"}) {
        EXPECT_EQ(screen->pendingAdvanceDelay(), Adventure::SKIP_READ_DELAY) << text;
        tick(Adventure::SKIP_READ_DELAY);
        EXPECT_EQ(shownText(), text);
    }
    EXPECT_TRUE(screen->isCurrentSceneAlreadyRead());
}

TEST_F(AdventureChoiceTest, ALockedOptionOfACharacterWithoutAKeyRaisesItsError)
{
    openWithKeys(story("<scene id='c'><p><text>?</text></p><select>"
                       "<option href='_end' locked='yes' characterId='5'>鍵なし</option></select></scene>"));
    ASSERT_TRUE(untilPlaying());
    next();
    tick(0.2);
    // The keys cover characters 2 and 3 only. The list with character 5 opens without complaint,
    // and the error comes when the row is picked.
    EXPECT_EQ(errorOf([&] { pickRow(0); }), "No keyInfo found, charId: 5");
}

TEST_F(AdventureChoiceTest, ChoicePlatesByCharacterId)
{
    open(story(kFreeChoice));
    ASSERT_TRUE(untilPlaying());
    // Collects the textures by address, so two ids that shared a plate would make the set smaller
    // than seven.
    std::set<const engine::Texture*> plates;
    for (std::int32_t charId = 0; charId <= 6; ++charId) {
        const auto plate = screen->getChoiceTexture(charId);
        ASSERT_TRUE(plate) << charId;
        plates.insert(plate.get());
    }
    EXPECT_EQ(plates.size(), 7u) << "a plate each";
    // The ids on either side of the valid range 0 to 6 raise an error that names the id.
    for (const std::int32_t charId : {-1, 7}) {
        EXPECT_EQ(errorOf([&] { (void)screen->getChoiceTexture(charId); }),
                  "charId: " + std::to_string(charId));
    }
}

TEST_F(AdventureChoiceTest, AJumpInTheFileTakesCastsAndBackgroundOffAndKeepsEffectsAndMusic)
{
    open(story(
        "<scene id='a'><p bgm='m_song' background='bg_hill'><enter ref='girl' anime='normal' x='0' y='0'/>"
        "<play ref='sparkle' anime='sparkle' loop='true' x='100' y='400'/><text>前</text></p><jump "
        "href='b'/></scene>"
        "<scene id='b'><p><text>後</text></p></scene>",
        testsupport::castDef("girl") +
            "<effect id='sparkle'><animation id='sparkle' src='../../effect/eff_sparkle.ssae'/>"
            "</effect>"));
    ASSERT_TRUE(untilPlaying()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_EQ(screen->castCount(), 1u);
    ASSERT_EQ(screen->effectCount(), 1u);
    ASSERT_EQ(screen->backgroundLayer()->numChildren(), 1u);
    // Drops the sounds of the opening, so the check below sees only what the jump causes.
    audio->clearLog();
    next();
    ASSERT_TRUE(untilShown("後"));
    EXPECT_EQ(screen->castCount(), 0u);
    // A cast member leaving in the usual way could still be on the layer at this point; a jump
    // must not wait for that.
    EXPECT_EQ(screen->charLayer()->numChildren(), 0u) << "at once, without the exit";
    EXPECT_EQ(screen->backgroundLayer()->numChildren(), 0u);
    // The effect was started with loop, so it does not end by itself, and the count shows that the
    // jump left it running.
    EXPECT_EQ(screen->effectCount(), 1u);
    for (const auto& entry : audio->log()) {
        EXPECT_NE(entry.kind, engine::RecordingBackend::Kind::Stop) << "the music plays on: " << entry.sound;
    }
    savePng("vesk_adventure_jump_in_file.png");
}

TEST_F(AdventureChoiceTest, JumpsEndingAsTheLastParagraphDoesAndAMissingSceneOrFile)
{
    open(story("<scene id='a'><p><text>終</text></p><jump href='_end'/></scene>"));
    ASSERT_TRUE(untilPlaying());
    next();
    // The jump to _end brings the story to its close: it cannot proceed, and the end has been
    // reported.
    EXPECT_FALSE(screen->canProceed());
    EXPECT_EQ(hitsOf("event").back().get("el"), std::optional<std::string>("end"));
    // The first step reached the end; this second one sends the closing command.
    next();
    EXPECT_EQ(sentCommands(), std::vector<int>{data::CmdEndStory::CMD});
    closeScreen();

    open(story("<scene id='a'><p><text>a</text></p><jump href='nowhere'/></scene>"), "missing_scene");
    ASSERT_TRUE(untilPlaying());
    // A scene id is looked up in the current file, and the error names the one that is missing.
    EXPECT_EQ(errorOf([&] { next(); }), "指定されたsceneが見つかりません: nowhere");
    closeScreen();

    open(story("<scene id='a'><p><enter ref='girl' anime='normal' x='0' y='0'/><text>a</text></p>"
               "<jump href='../../../../../etc/none:s1'/></scene>",
               testsupport::castDef("girl")),
         "missing_file");
    ASSERT_TRUE(untilPlaying());
    // Compares only the beginning, since the message goes on after it.
    EXPECT_TRUE(errorOf([&] { next(); }).starts_with("Scenario file not found: "));
    // The file is looked for before anything is cleared, so the cast stays on stage when the jump
    // fails.
    EXPECT_EQ(screen->castCount(), 1u) << "nothing reset by a failed jump";
}

// Scenes b and c have no paragraph at which the story could wait and jump to each other. Without a
// check, the single call of next() would never return.
TEST_F(AdventureChoiceTest, AScenesWithoutParagraphsJumpingInALoopRaiseAnError)
{
    open(story("<scene id='a'><p><text>a</text></p><jump href='b'/></scene>"
               "<scene id='b'><jump href='c'/></scene><scene id='c'><jump href='b'/></scene>"));
    ASSERT_TRUE(untilPlaying());
    EXPECT_TRUE(errorOf([&] { next(); }).starts_with("Scenes without paragraphs jump in a loop: "));
}

// Two files: the first jumps into the second, naming a later scene, and the second ends there.
class AdventureFileJumpTest : public AdventureChoiceTest {
protected:
    // Each pair is a scenario id and a scene id to be marked as read. The helper returns right
    // after the tap on the option, so the test itself waits for the second file's text.
    void openTwoFiles(const std::vector<std::pair<std::string, std::string>>& read = {})
    {
        // The second file has to be in the resource folder before the option that names it is
        // taken.
        vesk::testing::writeBytes(res() / "adv/scenario/test/second.xml",
                                  story("<scene id='b1'><p><text>二つ目</text></p></scene><scene "
                                        "id='b2'><p><text>先</text></p></scene>"));
        open(story("<scene id='a1'><p bgm='m_song' background='bg_hill'><text>一つ目</text></p>"
                   "<select><option href='second:b2'>次のファイルへ</option></select></scene>"),
             "first", [read](screenparam::ADVScreenParam& param) {
                 for (const auto& [scenarioId, sceneId] : read) {
                     auto scene = std::make_shared<data::CmddStorySceneStatus>();
                     scene->scenarioId = scenarioId;
                     scene->sceneId = sceneId;
                     param.sceneList.push_back(scene);
                 }
             });
        ASSERT_TRUE(untilPlaying());
        next();
        ticks(20);
        const auto dialog = topPopUp<display::ChoiceDialog>();
        ASSERT_TRUE(dialog);
        tapCentre(*dialog->player()->getPartByName("adventure_select"));
    }
};

TEST_F(AdventureFileJumpTest, LoadsTheOtherFileBehindTheDialogOnAFreshLayerAndPlaysItsFirstScene)
{
    // What the dialog shows happens within a frame: the events tell.
    int shown = 0;
    std::vector<int> completed;
    openTwoFiles();
    // Remembered before the jump is carried out, to prove afterwards that the second file got a
    // layer of its own.
    const auto oldLayer = screen->layer();
    auto& dialog = *screen->loadingDialog();
    // Listens only from here on, after the first file has loaded, so the count covers the jump
    // alone.
    const auto added =
        dialog.addEventListener(engine::DisplayObject::ADDED, [&](engine::Event&) { ++shown; });
    const auto done = dialog.addEventListener(
        LoadingDialog::COMPLETE, [&](engine::Event& event) { completed.push_back(*event.dataAs<int>()); });
    audio->clearLog();
    const auto timings = hitsOf("timing").size();
    ASSERT_TRUE(untilShown("二つ目"));
    EXPECT_EQ(shown, 1) << "the loading dialog again";
    // Loading a further file completes a single phase, the second, whereas the dialog itself ends
    // at phase 3.
    EXPECT_EQ(completed, std::vector<int>{2}) << "from phase 2 on";
    EXPECT_EQ(dialog.phase(), 3);
    ASSERT_EQ(shownText(), "二つ目") << "the first scene, not the one named";
    // The option names second:b2, but the scene after the colon has no effect when the file
    // changes: play starts at b1.
    EXPECT_EQ(screen->currentScene()->id, "b1");
    EXPECT_FALSE(screen->loadingDialog()->parent());
    EXPECT_EQ(hitsOf("timing").size(), timings + 1) << "a second timing hit";
    EXPECT_NE(screen->layer(), oldLayer);
    // The fresh layer needs the project loaded into it again before the HUD can work on it.
    EXPECT_TRUE(screen->layer()->getProject(common::Projects::ADV().id));
    EXPECT_EQ(screen->scenarioName(), "second");
    // The name follows the file being played, while the id stays that of the story that was
    // started. Read marks and the closing command go by the id.
    EXPECT_EQ(screen->currentScenarioId(), "test/first");
    for (const auto& entry : audio->log()) {
        EXPECT_NE(entry.kind, engine::RecordingBackend::Kind::Stop) << "the music plays on: " << entry.sound;
    }
    const auto& log = screen->scenarioLog();
    // The three entries are the first file's paragraph, the chosen option and the second file's
    // paragraph.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "一つ目") << "the back-log carries on";
    (void)takePlays();
    Adventure::playSE();
    EXPECT_EQ(takePlays(), std::vector<std::string>{"se_001"}) << "the HUD's sounds on the new layer";

    // As with _end, one step reaches the end and the next sends the command. The story stops after
    // b1 and does not run on into b2.
    next();
    next();
    const auto sent = channel->lastSent<data::CmdEndStory>();
    ASSERT_TRUE(sent);
    // Reports the scene of the second file together with the id of the first, since that is the
    // story she started.
    EXPECT_EQ(sent->sceneId, std::optional<std::string>("b1"));
    EXPECT_EQ(sent->scriptId, std::optional<std::string>("test/first"));
}

// One read mark for scene b1: the test's name, the scenario id the mark is stored under, and
// whether the scene then counts as read.
struct ReadCase {
    const char* name;
    const char* readUnder;
    bool read;
};

class AdventureFileJumpReadTest : public AdventureFileJumpTest,
                                  public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AdventureFileJumpReadTest, ASceneOfTheOtherFileCountsAsReadOnlyUnderTheStartedStory)
{
    openTwoFiles({{GetParam().readUnder, "b1"}});
    ASSERT_TRUE(untilShown("二つ目"));
    EXPECT_EQ(screen->isCurrentSceneAlreadyRead(), GetParam().read);
}

// The scene is the same in both cases; only the id decides. A mark under test/second, the file's
// own path, is not found because lookups use test/first.
INSTANTIATE_TEST_SUITE_P(Cases, AdventureFileJumpReadTest,
                         ::testing::Values(ReadCase{"underTheStartedStory", "test/first", true},
                                           ReadCase{"underTheFileItself", "test/second", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk::adventure
