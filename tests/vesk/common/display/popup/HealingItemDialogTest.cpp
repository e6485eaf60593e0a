/*
 * Checks the pop-up that offers healing items as icon and button pairs and reports the id of the
 * chosen item, or 0 when it is dismissed. The fixture stocks the pictures, and open() shows the
 * dialog and ends its opening, so a test starts with working buttons. Choices then arrive in the
 * results list of the base fixture.
 */
#include "vesk/common/display/popup/HealingItemDialog.hpp"

#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/model/ItemService.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/model/FakeCommandChannel.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"
#include "engine/ui/Button.hpp"

namespace vesk::common {
namespace {

class HealingItemDialogTest : public testing::PopUpTest {
protected:
    HealingItemDialogTest()
    {
        // Two item icons are stocked and none for item 33; the first test counts on that gap.
        assets->stockProject(Projects::COMMON6().id);
        assets->stockTexture("jewel_s", icon);
        assets->stockTexture("tea_01_s", icon);
        assets->stockTexture(CommonAssets::POPUP_BUTTON, icon);
    }

    std::shared_ptr<HealingItemDialog> open(std::vector<model::ItemCount> counts)
    {
        auto chooser = std::make_shared<HealingItemDialog>(assets, std::move(counts), items);
        show(chooser);
        lastPlayer().finish();
        return chooser;
    }

    engine::testing::GlTestContext gl{64, 64};
    std::shared_ptr<engine::Texture> icon = engine::Texture::fromColor(*gl.renderer, 8, 8, 0xFFFFFFFF);
    std::shared_ptr<testing::StockedAssets> assets = std::make_shared<testing::StockedAssets>();
    model::testing::FakeCommandChannel channel;
    engine::EventDispatcher serverEvent;
    // Built from channel and serverEvent, so both have to be declared above it.
    model::ItemService items{channel, [] { return nullptr; }, serverEvent};
};

// A count of 0 still gives a button, but a disabled one, and the order of the list is kept: 33, 1,
// 32.
TEST_F(HealingItemDialogTest, OneIconAndButtonPerItemInListOrder)
{
    const auto chooser = open({{33, 0}, {1, 4}, {32, 2}});
    EXPECT_EQ(lastPlayer().log, (std::vector<std::string>{"start /", "center", "range _start+0 _start+0"}));
    const auto& buttons = chooser->buttons();
    ASSERT_EQ(buttons.size(), 3U);
    const std::vector<std::tuple<std::string, std::string, bool>> expected{
        {"33", "アイテムで全回復", false}, {"1", "ジュエルで全回復", true}, {"32", "アイテムで半回復", true}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(std::make_tuple(buttons[i]->name(), buttons[i]->label(), buttons[i]->isEnabled()),
                  expected[i]);
        EXPECT_EQ(buttons[i]->labelFormat().size, 28);
    }
    const auto& group = *buttons[0]->parent();
    // Icons and buttons alternate, so item i has its icon at 2i and its button at 2i + 1. A
    // missing icon still takes its slot, otherwise the button of item 1 would not be at index 3.
    ASSERT_EQ(group.numChildren(), 6U);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Image>(group.childAt(0)), nullptr) << "no icon for item 33";
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Image>(group.childAt(2))->texture(), icon);
    EXPECT_EQ(group.childAt(3), buttons[1]);

    // Fired on the button directly, without a touch. The result is there at once, with no closing
    // range to finish.
    buttons[2]->dispatchEventWith(engine::Button::TRIGGERED);
    EXPECT_EQ(results, std::vector<int>{32});
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(HealingItemDialogTest, OverlayTapDismissesSilentlyWithNoResult)
{
    const auto chooser = open({{1, 1}});
    // The press alone dismisses the dialog; it does not wait for the release.
    stage->touchAt(1, engine::TouchPhase::Began, {4, 4});
    EXPECT_EQ(results, std::vector<int>{0});
    EXPECT_TRUE(chooser->disposed());
    // The release comes after disposal and must neither play a sound nor fail.
    stage->touchAt(1, engine::TouchPhase::Ended, {4, 4});
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_EQ(popUps.popUpCount(), 0U);
}

TEST_F(HealingItemDialogTest, AnItemOutsideTheTableFails)
{
    EXPECT_EQ(std::string(HealingItemDialog::buttonLabel(33)), "アイテムで全回復");
    // Caught by hand because the message, with the id in it, is checked as well as the type.
    try {
        (void)HealingItemDialog::buttonLabel(5);
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "Unknown item: 5");
    }
}

} // namespace
} // namespace vesk::common
