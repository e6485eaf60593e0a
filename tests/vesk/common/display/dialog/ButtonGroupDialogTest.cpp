/*
 * Opens a dialog with three labelled buttons and checks its contents, its layout and the answer it
 * leaves on closing. show() adds the dialog to the pop-ups and records its result when CLOSED
 * arrives; texts() turns the content group into a list of strings, so a test can compare kinds,
 * order and wording in one step.
 */
#include "vesk/common/display/dialog/ButtonGroupDialog.hpp"

#include "DialogTestSupport.hpp"

#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/LayoutGroup.hpp"

namespace vesk::common {
namespace {

using testing::ControlTest;

class ButtonGroupDialogTest : public ControlTest {
protected:
    std::shared_ptr<ButtonGroupDialog> show(const std::string& description)
    {
        auto dialog = std::make_shared<ButtonGroupDialog>(
            assets, std::vector<std::string>{"リタイア", "音量設定", "キャンセル"});
        dialog->description = description;
        // The listener holds a raw pointer, since a shared one stored in the dialog's own listener
        // would keep the dialog alive for ever. A dialog closed without a result is recorded as
        // "none".
        closedListener =
            dialog->addEventListener(SspjBasedControl::CLOSED, [this, raw = dialog.get()](engine::Event&) {
                results.push_back(raw->result.value_or("none"));
            });
        popUps.addPopUp(dialog);
        dialog->content()->validate();
        return dialog;
    }

    // Children that are neither a text field nor a button are skipped, so the list gives the order
    // of the readable items, not their child indexes.
    [[nodiscard]] static std::vector<std::string> texts(engine::LayoutGroup& group)
    {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < group.numChildren(); ++i) {
            auto& child = *group.childAt(i);
            if (const auto* field = dynamic_cast<engine::TextField*>(&child)) {
                shown.push_back("text " + field->text());
            } else if (const auto* button = dynamic_cast<engine::Button*>(&child)) {
                shown.push_back("button " + button->label());
            }
        }
        return shown;
    }

    std::shared_ptr<IAssets> assets = testing::emptyAssets();
    std::vector<std::string> results;
    engine::ListenerHandle closedListener;
};

TEST_F(ButtonGroupDialogTest, ShowsTheTitleTheDescriptionWhenGivenAndOneButtonPerLabel)
{
    const auto withText = show("説明");
    EXPECT_EQ(lastPlayer().log,
              (std::vector<std::string>{"start /common_foundation", "center", "range _start+0 _start+0"}));
    auto& group = *withText->content();
    EXPECT_EQ(group.x(), 14);
    EXPECT_EQ(group.y(), 210);
    EXPECT_EQ(texts(group), (std::vector<std::string>{"text オプション", "text 説明", "button リタイア",
                                                      "button 音量設定", "button キャンセル"}));
    const auto& title = dynamic_cast<engine::TextField&>(*group.childAt(0));
    EXPECT_EQ(title.format().size, 28);
    EXPECT_EQ(title.format().color, 0xFFFFFFU);
    const auto& description = dynamic_cast<engine::TextField&>(*group.childAt(1));
    EXPECT_EQ(description.boxHeight(), 64);
    EXPECT_TRUE(description.autoScale());
    popUps.removeAllPopUps(true);

    // With an empty description the text field is left out altogether, so the first button moves
    // up to child 1.
    const auto plain = show("");
    EXPECT_EQ(texts(*plain->content()), (std::vector<std::string>{"text オプション", "button リタイア",
                                                                  "button 音量設定", "button キャンセル"}));
}

TEST_F(ButtonGroupDialogTest, EveryOptionKeepsItsLabelAndClosesAtOnceWithTheCancelSound)
{
    // The title is child 0 and the description child 1, so the three buttons are children 2 to 4.
    for (const std::size_t index : {2U, 3U, 4U}) {
        SCOPED_TRACE(index);
        results.clear();
        const auto dialog = show("説明");
        auto& button = dynamic_cast<engine::Button&>(*dialog->content()->childAt(index));
        // The label is copied before the tap, because the tap disposes the dialog that owns the
        // button.
        const std::string label = button.label();
        testing::tapCentre(*stage, button);
        EXPECT_EQ(results, std::vector<std::string>{label});
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_002"});
        EXPECT_TRUE(dialog->disposed());
        EXPECT_EQ(popUps.popUpCount(), 0U);
        EXPECT_EQ(lastPlayer().disposals, 1);
    }
}

} // namespace
} // namespace vesk::common
