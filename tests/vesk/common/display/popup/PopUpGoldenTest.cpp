// An OK pop-up on the sample POPUP project, played by the real animation player over the theme's
// shade, drawn headless and compared with its golden picture. The golden was written with
// VESK_UPDATE_GOLDEN=1 and reviewed by eye once.

#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/VeskTheme.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"

#include "vesk/sspjplayer/xml/LoaderContext.hpp"
#include "vesk/sspjplayer/xml/PlainUrlReader.hpp"
#include "vesk/sspjplayer/xml/RendererTextureBackend.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "support/GoldenImage.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/display/Quad.hpp"

namespace vesk::common {
namespace {

constexpr std::uint32_t kScreen = 0x406080;

// The sample POPUP project, read in plain mode from the fixture folder.
std::shared_ptr<sspjplayer::Project> popUpProject(engine::Juggler& juggler, engine::Renderer& renderer)
{
    sspjplayer::RendererTextureBackend textures(renderer);
    sspjplayer::PlainUrlReader reader(juggler, nullptr);
    auto context = std::make_shared<sspjplayer::LoaderContext>();
    context->juggler = &juggler;
    context->textures = &textures;
    context->urls = &reader;
    context->log = [](const std::string&) {};
    sspjplayer::SspjLoaderManager manager(context);
    manager.addUrl(std::string(VESK_FIXTURES) + "/vesk/popup/popup.ssae", "POPUP");
    bool done = false;
    manager.start([&](sspjplayer::SspjLoaderManager&) { done = true; },
                  [](sspjplayer::SspjLoaderManager&, const std::vector<std::string>& failures) {
                      ADD_FAILURE() << failures.front();
                  });
    for (int step = 0; step < 100 && !done; ++step) {
        juggler.advanceTime(1.0 / 60);
    }
    EXPECT_TRUE(done);
    return done ? manager.result().at("POPUP") : nullptr;
}

class PopUpGoldenTest : public testing::PopUpTest {
protected:
    PopUpGoldenTest()
    {
        SspjBasedControl::installServices(
            {&juggler, AnimeControlPlayer::factory({&juggler, gl.renderer.get()}), [] { return false; }});
        stage->addChild(std::make_shared<engine::Quad>(640, 1136, kScreen));
    }
    ~PopUpGoldenTest() override { engine::Theme::install(nullptr); }

    void frame() { juggler.advanceTime(1.0 / 30.0 + 1e-9); }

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
    EXPECT_NEAR(shade[0], 0x40 / 2, 2);
    EXPECT_NEAR(shade[1], 0x60 / 2, 2);
    EXPECT_NEAR(shade[2], 0x80 / 2, 2);
    // White glyphs inside the message box.
    int white = 0;
    for (int y = 346; y < 646; ++y) {
        for (int x = 58; x < 554; ++x) {
            const auto px = engine::testing::pixelAt(pixels, x, y);
            white += px[0] > 230 && px[1] > 230 && px[2] > 230 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 200);

    vesk::testing::expectMatchesGolden(pixels, "vesk/popup/ok_opened.png", "vesk_popup_ok_opened");

    // The real button closes through the frames after the opening, up to "_end".
    stage->touchAt(0, engine::TouchPhase::Began, {260, 720});
    stage->touchAt(0, engine::TouchPhase::Ended, {260, 720});
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    EXPECT_EQ(dialog->messageField(), nullptr);
    for (int i = 0; i < 30 && results.empty(); ++i) {
        frame();
    }
    EXPECT_EQ(results, std::vector<int>{PopUpDialogBase::RESULT_OK});
    EXPECT_TRUE(dialog->disposed());
    EXPECT_EQ(stage->numChildren(), 1U);
}

} // namespace
} // namespace vesk::common
