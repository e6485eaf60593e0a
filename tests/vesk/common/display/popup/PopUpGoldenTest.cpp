// An OK pop-up on the sample POPUP project, played by the real animation player over the theme's
// shade, drawn headless and compared with its golden picture. The golden was written with
// VESK_UPDATE_GOLDEN=1 and reviewed by eye once.

#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/common/display/popup/Confirmation.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/PurchaseDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"

#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "support/GoldenImage.hpp"
#include "support/PlainProject.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Quad.hpp"

#include <functional>

namespace vesk::common {
namespace {

// Its channels are all even and well apart, so the halved values under the shade are exact and a
// swapped channel would show.
constexpr std::uint32_t kScreen = 0x406080;

// The sample POPUP project, read in plain mode from the fixture folder.
std::shared_ptr<sspjplayer::Project> popUpProject(engine::Juggler& juggler, engine::Renderer& renderer)
{
    return vesk::testing::loadPlainProject(juggler, renderer, "vesk/popup/popup.ssae", "POPUP");
}

class PopUpGoldenTest : public testing::PopUpTest {
protected:
    PopUpGoldenTest()
    {
        // The base fixture is built first, so this replaces whatever services it set up and gives
        // the dialogs the real player, driven by the juggler and drawing with this context's
        // renderer.
        SspjBasedControl::installServices(
            {&juggler, AnimeControlPlayer::factory({&juggler, gl.renderer.get()}), [] { return false; }});
        // Added before any pop-up, so it lies below them. It is also the one child that should be
        // left when a dialog has gone.
        stage->addChild(std::make_shared<engine::Quad>(640, 1136, kScreen));
    }
    // The theme is installed globally and was given a raw pointer to this fixture's renderer, so
    // it must not stay behind for later tests.
    ~PopUpGoldenTest() override { engine::Theme::install(nullptr); }

    // One step at 30 frames a second. The extra nanosecond keeps rounding from leaving the clock
    // just short of the next frame, which would make the frame counts below unsteady.
    void frame() { juggler.advanceTime(1.0 / 30.0 + 1e-9); }

    // Declared before the theme, which is installed with its renderer.
    engine::testing::GlTestContext gl{640, 1136};
    std::shared_ptr<VeskTheme> theme = VeskTheme::install(gl.renderer.get());
};

TEST_F(PopUpGoldenTest, OkDialogShowsItsMessageAfterTheOpeningOverTheShade)
{
    const auto dialog = std::make_shared<OkDialog>(popUpProject(juggler, *gl.renderer),
                                                   "通信が完了しました。\nOKを押してください。");
    show(dialog);
    const auto field = std::dynamic_pointer_cast<engine::TextField>(dialog->messageField());
    ASSERT_NE(field, nullptr);
    int frames = 0;
    // The limit of 30 turns a message that never appears into a failed check instead of an endless
    // loop.
    while (!field->visible() && frames < 30) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "the message shows once the 6 opening frames have played";
    EXPECT_EQ(field->format().font, "NotoSans");
    EXPECT_EQ(field->format().size, 24);
    EXPECT_EQ(std::make_pair(field->x(), field->y()), std::make_pair(58.0F, 346.0F));

    const engine::Pixels pixels = gl.renderer->snapshotStage(*stage);
    // The shade halves the screen outside the panel.
    const auto shade = engine::testing::pixelAt(pixels, 10, 10);
    // 0x40 is 64, so 32 is expected here, then 48 and 64 for the other two channels; the 2 allows
    // for blending and rounding.
    EXPECT_NEAR(shade[0], 0x40 / 2, 2);
    EXPECT_NEAR(shade[1], 0x60 / 2, 2);
    EXPECT_NEAR(shade[2], 0x80 / 2, 2);
    // White glyphs inside the message box.
    int white = 0;
    // Scans the message box from the field's corner at (58, 346), 496 wide and 300 high.
    for (int y = 346; y < 646; ++y) {
        for (int x = 58; x < 554; ++x) {
            const auto px = engine::testing::pixelAt(pixels, x, y);
            // All three channels must be bright, so coloured panel pixels and most soft glyph
            // edges do not count.
            white += px[0] > 230 && px[1] > 230 && px[2] > 230 ? 1 : 0;
        }
    }
    // A low bar out of 148,800 pixels: it shows that text was drawn without fixing the glyph
    // shapes, which is left to the golden picture.
    EXPECT_GT(white, 200);

    vesk::testing::expectMatchesGolden(pixels, "vesk/popup/ok_opened.png", "vesk_popup_ok_opened");

    // The real button closes through the frames after the opening, up to "_end".
    stage->touchAt(0, engine::TouchPhase::Began, {260, 720});
    stage->touchAt(0, engine::TouchPhase::Ended, {260, 720});
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    // The message goes as soon as the button is released, before the closing has played.
    EXPECT_EQ(dialog->messageField(), nullptr);
    // Stops on the reported result, which comes when the closing ends.
    for (int i = 0; i < 30 && results.empty(); ++i) {
        frame();
    }
    EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_OK});
    EXPECT_TRUE(dialog->disposed());
    // What remains is the coloured quad, so both the dialog and its shade have left the stage.
    EXPECT_EQ(stage->numChildren(), 1U);
}

// Covers the dialog classes on real animations, with touches aimed at where the button part really
// is.
TEST_F(PopUpGoldenTest, TapsOnTheSampleAnimesGiveResultSoundAndClosedOnce)
{
    // Loaded once and shared by all the cases, so closing one dialog must leave the project usable
    // for the next.
    const auto project = popUpProject(juggler, *gl.renderer);
    data::CmddShopItem item;
    item.name = "pack";
    item.priceType = 2;
    item.price = 10;
    struct Row {
        const char* part;
        // A maker instead of a finished dialog, so that a dialog is built inside the loop, after
        // the one before has closed.
        std::function<std::shared_ptr<PopUpDialogBase>()> make;
        int result;
        const char* sound;
    };
    const std::vector<Row> rows{
        {"popup_ok_btn", [&] { return std::make_shared<OkDialog>(project, "ok"); }, 1, "se_001"},
        {"popup_yes_btn", [&] { return std::make_shared<YesNoDialog>(project, "yes?"); }, 2, "se_001"},
        {"popup_no_btn", [&] { return std::make_shared<CommandRetryDialog>(project); }, 3, "se_002"},
        {"popup_yes_btn", [&] { return std::make_shared<Confirmation>(project, std::string("sure?")); }, 2,
         "se_001"},
        {"popup_no_btn", [&] { return std::make_shared<Confirmation>(project, std::string("sure?"), false); },
         3, "se_002"},
        {"popup_purchase_btn", [&] { return std::make_shared<PurchaseDialog>(project, item); }, 4, "se_001"},
        {"popup_close_btn", [&] { return std::make_shared<PurchaseDialog>(project, item); }, 3, "se_002"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        results.clear();
        const auto dialog = row.make();
        show(dialog);
        // The cast is to a reference, so a dialog without the real player throws here instead of
        // going on with a null pointer.
        auto& player = *dynamic_cast<AnimeControlPlayer&>(*dialog->animePlayer()).animePlayer();
        // Lets the opening play out first, so the button is measured at its resting place.
        for (int i = 0; i < 30 && player.isPlaying(); ++i) {
            frame();
        }
        const auto part = player.getPartByName(row.part);
        ASSERT_NE(part, nullptr);
        const engine::Rectangle box = part->boundsIn(nullptr);
        // The middle of the part's box, used as a stage point: a box at x 100 with width 80 would
        // be touched at 140.
        const engine::Point centre{box.x + box.width / 2, box.y + box.height / 2};
        // Throws away sounds made so far, so the check below sees just those of the taps.
        takeSounds();
        stage->touchAt(0, engine::TouchPhase::Began, centre);
        stage->touchAt(0, engine::TouchPhase::Ended, centre);
        stage->touchAt(0, engine::TouchPhase::Began, centre); // ignored once closing
        stage->touchAt(0, engine::TouchPhase::Ended, centre);
        for (int i = 0; i < 30 && results.empty(); ++i) {
            frame();
        }
        EXPECT_EQ(results, std::vector<int>{row.result});
        // One sound for two taps shows that the second did not get through.
        EXPECT_EQ(takeSounds(), std::vector<std::string>{row.sound});
        EXPECT_TRUE(dialog->disposed());
        EXPECT_EQ(stage->numChildren(), 1U);
    }
}

} // namespace
} // namespace vesk::common
