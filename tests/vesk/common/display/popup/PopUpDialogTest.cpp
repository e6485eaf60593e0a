/*
 * Checks the shared life of the dialogs with a player that records its calls and moves on when the
 * test says so. Showing a dialog starts the animation, centres it and plays the opening; finish()
 * ends the running range and tap() presses a named part. A tap fixes the result and plays the
 * sound at once, but the result is reported after the closing range has ended, and then the dialog
 * is disposed. The dialogs get a null project, as nothing is really drawn.
 */
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"

namespace vesk::common {
namespace {

class PopUpDialogTest : public testing::PopUpTest {};

// One dialog class serves for all the parts, so result and sound follow from the part's name and
// not from the kind of dialog.
TEST_F(PopUpDialogTest, ButtonPartsGiveTheirResultSoundAndAnAnimatedClosing)
{
    struct Row {
        const char* part;
        int result;
        const char* sound;
    };
    for (const Row& row : {Row{"popup_ok_btn", 1, "se_001"}, Row{"popup_ok_btn_1", 1, "se_001"},
                           Row{"popup_yes_btn", 2, "se_001"}, Row{"popup_yes_btn_1", 2, "se_001"},
                           Row{"popup_no_btn", 3, "se_002"}, Row{"popup_no_btn_1", 3, "se_002"},
                           Row{"popup_close_btn", 3, "se_002"}, Row{"popup_purchase_btn", 4, "se_001"}}) {
        SCOPED_TRACE(row.part);
        results.clear();
        auto dialog = std::make_shared<YesNoDialog>(nullptr, "question");
        show(dialog);
        auto& player = lastPlayer();
        // The opening runs over the first six frames, and the closing below starts at _start+6,
        // where it stopped.
        EXPECT_EQ(player.log,
                  (std::vector<std::string>{"start /popup_yesno", "center", "range _start+0 _start+6"}));
        EXPECT_FALSE(dialog->messageGroup()->visible());
        player.finish();
        EXPECT_TRUE(dialog->messageGroup()->visible());

        player.tap(row.part);
        // The dialog has its answer from the tap on, while the listener's list stays empty until
        // the closing has played.
        EXPECT_EQ(dialog->result, row.result);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{row.sound});
        EXPECT_FALSE(dialog->messageGroup()->visible());
        EXPECT_EQ(player.log.back(), "range _start+6 _end+0");
        EXPECT_TRUE(results.empty());

        player.finish();
        EXPECT_EQ(results, std::vector<int>{row.result});
        EXPECT_EQ(popUps.popUpCount(), 0U);
        EXPECT_TRUE(dialog->disposed());
        // Read after the dialog is gone, so the player has to outlive it here; the count also
        // shows it was disposed just once.
        EXPECT_EQ(player.disposals, 1);
        EXPECT_EQ(stage->numChildren(), 0U); // the shade went with it
    }
}

TEST_F(PopUpDialogTest, OkDuringTheOpeningClosesAndTheMessageNeverShows)
{
    auto dialog = std::make_shared<OkDialog>(nullptr, "notice");
    show(dialog);
    auto& player = lastPlayer();
    EXPECT_EQ(player.log.front(), "start /popup_ok");
    // Holds the field itself, so it can still be examined after the dialog has let go of it.
    const auto field = std::dynamic_pointer_cast<engine::TextField>(dialog->messageField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->x(), 58);
    EXPECT_EQ(field->y(), 346);
    EXPECT_EQ(field->format().size, 24);
    EXPECT_EQ(field->format().color, 0xFFFFFFU);
    EXPECT_FALSE(field->visible());

    // Tapped before the opening has ended. The message is disposed right away, so the end of the
    // opening has nothing left to show.
    player.tap("popup_ok_btn");
    EXPECT_EQ(dialog->messageField(), nullptr);
    EXPECT_TRUE(field->disposed());
    player.finish(); // both the opening's and the closing's end
    EXPECT_FALSE(field->visible());
    EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_OK});
    EXPECT_EQ(player.disposals, 1);
}

TEST_F(PopUpDialogTest, YesThenNoDuringTheClosingKeepsYesAndOneSound)
{
    auto dialog = std::make_shared<CommandRetryDialog>(nullptr);
    show(dialog);
    auto& player = lastPlayer();
    player.finish();
    player.tap("popup_yes_btn");
    // The closing is already running, so this tap changes neither the result nor the sounds.
    player.tap("popup_no_btn");
    EXPECT_EQ(dialog->result, PopUpDialogBase::RESULT_YES);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    player.finish();
    EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_YES});
}

TEST_F(PopUpDialogTest, FirstDrawWaitsForALostContextInMillisecondRetries)
{
    contextLost = true;
    auto dialog = std::make_shared<OkDialog>(nullptr, "notice");
    show(dialog);
    auto& player = lastPlayer();
    // Two milliseconds are enough for a retry to come due, and with the context still lost it must
    // not start the opening.
    juggler.advanceTime(0.002);
    dialog->validate();
    EXPECT_EQ(player.log.size(), 2U); // started and centred, not yet opened
    contextLost = false;
    juggler.advanceTime(0.002);
    // The retry has come due with the context back, so validating now plays the opening that was
    // held up.
    dialog->validate();
    EXPECT_EQ(player.log.back(), "range _start+0 _start+6");

    // A retry pending at disposal never reaches the disposed pop-up.
    contextLost = true;
    auto second = std::make_shared<OkDialog>(nullptr, "notice");
    show(second);
    // Disposes the pop-up while its first draw is still waiting; the log must stay at the two
    // entries from showing it.
    popUps.removePopUp(*second, true);
    juggler.advanceTime(0.002);
    EXPECT_EQ(lastPlayer().log.size(), 2U);
}

} // namespace
} // namespace vesk::common
