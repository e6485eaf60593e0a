/*
 * Types into the dialog and presses its buttons to check the length limit and the answers it
 * sends. show() opens a dialog as a pop-up and turns its OK and CANCEL events into strings in
 * answers; press() taps a button by index, 0 for OK and 1 for cancel. The dialog returned by
 * show() stays held by the test, so disposed() can still be read after it has closed.
 */
#include "vesk/common/display/dialog/SimpleTextInputDialog.hpp"

#include "DialogTestSupport.hpp"

#include "engine/ui/ButtonGroup.hpp"
#include "engine/ui/TextInput.hpp"

#include <optional>

namespace vesk::common {
namespace {

using testing::ControlTest;

class SimpleTextInputDialogTest : public ControlTest {
protected:
    std::shared_ptr<SimpleTextInputDialog> show(std::size_t limit, const std::string& value = "")
    {
        auto dialog = std::make_shared<SimpleTextInputDialog>(
            value, limit, "引き継ぎコード", std::to_string(limit) + " 文字以内で入力してください");
        okListener = dialog->addEventListener(SimpleTextInputDialog::OK, [this](engine::Event& event) {
            // The cast throws unless the event carries exactly a std::string, so this also checks
            // the type of the data.
            answers.push_back("ok " + std::any_cast<std::string>(event.data()));
        });
        cancelListener =
            dialog->addEventListener(SimpleTextInputDialog::CANCEL, [this](engine::Event& event) {
                answers.push_back(event.data().has_value() ? "cancel with data" : "cancel");
            });
        popUps.addPopUp(dialog);
        return dialog;
    }

    // Taps a button of the dialog through the stage.
    void press(SimpleTextInputDialog& dialog, std::size_t index)
    {
        // Validation comes first, so that the buttons exist and have their places before the tap
        // works out a centre.
        dialog.validate();
        auto& button = *dialog.buttons()->buttons().at(index);
        testing::tapCentre(*stage, button);
    }

    std::vector<std::string> answers;
    engine::ListenerHandle okListener;
    engine::ListenerHandle cancelListener;
};

TEST_F(SimpleTextInputDialogTest, TheLimitCountsUtf16UnitsAndNeverSplitsACharacter)
{
    // With a limit of 5, "abc𠮷" takes 3 + 2 units and fits. "abcd𠮷" would take 6, so the whole
    // character is dropped and 4 units remain, not half a pair.
    struct Row {
        const char* typed;
        const char* kept;
    };
    // "𠮷" lies outside the BMP: two units.
    for (const Row& row :
         {Row{"abcdef", "abcde"}, Row{"abcde\U0001F600", "abcde"}, Row{"あいうえおか", "あいうえお"},
          Row{"abc𠮷d", "abc𠮷"}, Row{"abcd𠮷", "abcd"}, Row{"𠮷𠮷𠮷", "𠮷𠮷"}}) {
        SCOPED_TRACE(row.typed);
        const auto dialog = show(5);
        auto& input = *dialog->input();
        input.insertText(row.typed);
        EXPECT_EQ(input.text(), row.kept);
        popUps.removeAllPopUps(true);
    }
}

TEST_F(SimpleTextInputDialogTest, OkCarriesTheTextAndCancelNone)
{
    const auto first = show(13, "初期値");
    auto& input = *first->input();
    EXPECT_EQ(input.text(), "初期値");
    EXPECT_EQ(input.maxChars(), 13U);
    EXPECT_EQ(input.field().format().font, "NotoSans");
    // The initial value is cleared first, since otherwise it would still be part of the answer.
    input.setText("");
    input.insertText("ABC123");
    press(*first, 0);
    EXPECT_EQ(answers, std::vector<std::string>{"ok ABC123"});
    EXPECT_TRUE(first->disposed());
    EXPECT_EQ(popUps.popUpCount(), 0U);
    EXPECT_EQ(stage->numChildren(), 0U);

    answers.clear();
    const auto second = show(13);
    second->input()->insertText("typed");
    press(*second, 1);
    EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
    EXPECT_TRUE(second->disposed());

    // An empty text is answered as it is.
    answers.clear();
    const auto third = show(13);
    press(*third, 0);
    EXPECT_EQ(answers, std::vector<std::string>{"ok "});
}

} // namespace
} // namespace vesk::common
