/*
 * Taps each button part of the sort dialog on a recording player and checks the result code, the
 * sound and the way it closes. A tap fixes the result and starts the closing segment; CLOSED
 * follows when the test calls finish() on the player.
 */
#include "vesk/common/display/dialog/SortDialog.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"

namespace vesk::common {
namespace {

using testing::ControlTest;

class SortDialogTest : public ControlTest {};

TEST_F(SortDialogTest, EachPartGivesItsCodeAndSoundAndClosesThroughTheNormalSegment)
{
    struct Row {
        const char* part;
        int result;
        const char* sound;
    };
    for (const Row& row : {Row{"sort_close_btn", SortDialog::RESULT_CANCEL, "se_002"},
                           Row{"sort_rare_btn", SortDialog::RESULT_RARITY, "se_001"},
                           Row{"sort_fav_btn", SortDialog::RESULT_FAVORITE, "se_001"},
                           Row{"sort_obtaining_btn", SortDialog::RESULT_DATE, "se_001"}}) {
        SCOPED_TRACE(row.part);
        auto dialog = std::make_shared<SortDialog>(nullptr);
        // No project is given, so the anime's name is set by hand; it must be set before addPopUp,
        // which starts the player with it.
        dialog->animeName = "sort_still";
        std::vector<int> results;
        const auto closed =
            dialog->addEventListener(SspjBasedControl::CLOSED, [&, raw = dialog.get()](engine::Event&) {
                results.push_back(raw->result);
            });
        popUps.addPopUp(dialog);
        auto& player = lastPlayer();
        EXPECT_EQ(player.log, (std::vector<std::string>{"start /sort_still", "center",
                                                        "range sort_start+0 sort_normal+1"}));
        EXPECT_EQ(player.parts->at(row.part).objectType, "button");

        // Taken during the opening too; a second tap while closing changes nothing.
        player.tap(row.part);
        // The second tap uses a part with another code and another sound, so if it were accepted,
        // the result or the list of sounds would differ.
        player.tap(row.part == std::string("sort_close_btn") ? "sort_rare_btn" : "sort_close_btn");
        EXPECT_EQ(dialog->result, row.result);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{row.sound});
        EXPECT_EQ(player.log.back(), "label sort_normal");
        // CLOSED must not come with the tap itself, because the closing segment still has to play.
        EXPECT_TRUE(results.empty());

        player.finish();
        EXPECT_EQ(results, std::vector<int>{row.result});
        EXPECT_EQ(popUps.popUpCount(), 0U);
        EXPECT_TRUE(dialog->disposed());
    }
}

} // namespace
} // namespace vesk::common
