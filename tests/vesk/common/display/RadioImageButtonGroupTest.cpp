/*
 * Checks that a radio group over toggle buttons keeps one of them selected, and that bad arguments
 * raise ArgumentError. The fixture plays a small animation whose three named parts become buttons,
 * collects the button objects behind those parts and adds them to the group in the same order, so
 * a position in the list equals a group index. The tests select by index or by tapping stage
 * coordinates, then read the state from the buttons themselves.
 */
#include "vesk/common/display/RadioImageButtonGroup.hpp"

#include "vesk/sspjplayer/player/ImageButton.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"
#include "vesk/sspjplayer/player/PlayerHarness.hpp"

#include "engine/app/ArgumentError.hpp"

namespace vesk::common {
namespace {

using sspjplayer::ImageButton;

// The "controls" fixture pack with its three button parts in toggle mode.
class RadioImageButtonGroupTest : public sspjplayer::test::PlayerHarness {
protected:
    RadioImageButtonGroupTest()
    {
        auto parts = std::make_shared<sspjplayer::PartConfigTable>();
        for (const char* name : {"toggle", "plainToggle", "bright"}) {
            auto part = std::make_shared<sspjplayer::PartConfig>();
            part->objectType = "button";
            part->toggle = true;
            (*parts)[name] = part;
        }
        player = makePlayer(true);
        player->setConfig({parts});
        player->start("controls", "ui");
        frames(1);
        for (const char* name : {"toggle", "plainToggle", "bright"}) {
            // The cast gives null if a part holds another kind of object, and addItem() then
            // throws, so a wrong fixture fails in this constructor.
            buttons.push_back(std::dynamic_pointer_cast<ImageButton>(player->getPartByName(name)->object()));
            group.addItem(buttons.back());
        }
    }

    [[nodiscard]] std::vector<bool> selected() const
    {
        std::vector<bool> states;
        for (const auto& button : buttons) {
            states.push_back(button->isSelected());
        }
        return states;
    }

    std::shared_ptr<sspjplayer::AnimePlayer> player;
    std::vector<std::shared_ptr<ImageButton>> buttons;
    RadioImageButtonGroup group;
};

TEST_F(RadioImageButtonGroupTest, KeepsExactlyOneButtonSelected)
{
    ASSERT_EQ(group.size(), 3U);
    group.setSelectedIndex(0);
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));

    tap({20, 100}); // the second toggle
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    // A lone toggle would switch off at a second tap; the group has to hold it on, or nothing
    // would be selected.
    tap({20, 100}); // tapped again it stays selected
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(group.selectedIndex(), 1);
    tap({60, 20});
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
}

TEST_F(RadioImageButtonGroupTest, ArgumentErrors)
{
    using sspjplayer::test::messageOf;
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { group.addItem(nullptr); }), "item is null");
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { group.setSelectedIndex(3); }), "index out of range: 3");
    // The index is signed, so -1 is reported as -1 and not as a huge wrapped number.
    EXPECT_EQ(messageOf<engine::ArgumentError>([&] { group.setSelectedIndex(-1); }),
              "index out of range: -1");
}

} // namespace
} // namespace vesk::common
