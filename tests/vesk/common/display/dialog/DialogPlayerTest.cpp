// The dialogs on real sprite-animation players: parts built or left out by the part table, label
// ranges that rest where the dialogs expect, and taps on real button parts.

#include "vesk/common/display/AnimeControlPlayer.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/SortDialog.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"

#include "DialogTestSupport.hpp"
#include "vesk/common/display/SmallProject.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"
#include "engine/ui/Button.hpp"

namespace vesk::common {
namespace {

using testing::partAnimeXml;
using testing::partXml;

class DialogPlayerTest : public testing::ControlTest {
protected:
    DialogPlayerTest()
    {
        // From here on controls get real players that run on this fixture's juggler, so their
        // anime moves when a test calls frames().
        SspjBasedControl::installServices(
            {&juggler, AnimeControlPlayer::factory({&juggler, gl.renderer.get()}), [] { return false; }});
    }

    // One anime of a panel and the named buttons in a column from `firstY` (upward) down, on a
    // 640 x 1136 canvas.
    std::shared_ptr<sspjplayer::Project> makeProject(const std::string& anime, int frameCount,
                                                     const std::vector<std::string>& buttons, double firstY,
                                                     const std::string& labels = {})
    {
        // The root is part 0 with parent -1, and the panel is part 1 under it. The buttons follow
        // from 2, all children of the root, so the numbers stay unique and in list order.
        std::string parts = partXml("root", 0, -1, "null") + partXml("panel", 1, 0);
        std::string tracks = partAnimeXml("root", "", 0, 0) + partAnimeXml("panel", "panel", 0, 0);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            parts += partXml(buttons[i], static_cast<int>(i) + 2, 0);
            // Y grows upward here, so subtracting moves down. With firstY 0 the third button lies
            // at -200, far enough from its 20-high neighbours that a tap at its centre hits it
            // alone.
            tracks += partAnimeXml(buttons[i], "btn", 0, firstY - 100.0 * static_cast<double>(i));
        }
        const std::string pack =
            testing::packXml(anime, anime, frameCount, parts, tracks, labels, "640 1136");
        return testing::smallProject(*gl.renderer, {pack},
                                     testing::cellMapXml({{"panel", 0, 0, 64, 64}, {"btn", 0, 0, 40, 20}}),
                                     64, 64, [](int, int) -> std::uint32_t { return 0xFF4080C0; });
    }

    std::shared_ptr<IAssets> common6(const std::vector<std::string>& buttons)
    {
        auto assets = std::make_shared<vesk::testing::FakeAssets>(
            std::make_shared<vesk::testing::FakeFiles>(), nullptr);
        // The project is stored under the id of COMMON6, while the anime inside carries the name
        // common_foundation_2 that the viewer starts.
        assets->addAllProject(
            {{Projects::COMMON6().id, makeProject("common_foundation_2", 2, buttons, -420)}});
        return assets;
    }

    static sspjplayer::AnimePlayer& realPlayer(const SspjBasedControl& control)
    {
        // The cast to a reference throws std::bad_cast if the control was given another kind of
        // player, so a wrong factory fails here.
        return *dynamic_cast<AnimeControlPlayer&>(*control.animePlayer()).animePlayer();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The extra 1e-9 s keeps rounding from leaving the clock just short of a frame
            // boundary, which would make the count of frames drift.
            juggler.advanceTime(1.0 / 30.0 + 1e-9);
        }
    }

    void listen(SspjBasedControl& control, std::initializer_list<const char*> types)
    {
        for (const char* type : types) {
            // The type pointer is captured by value, because the loop variable is gone when the
            // event arrives. Events land in one list, so a test can check their order as well.
            handles.push_back(
                control.addEventListener(type, [this, type](engine::Event&) { events.emplace_back(type); }));
        }
    }

    engine::testing::GlTestContext gl;
    std::vector<std::string> events;
    std::vector<engine::ListenerHandle> handles;
};

TEST_F(DialogPlayerTest, TheTermsViewerLeavesOutTheOkPartAndClosesOnAgree)
{
    // The anime does contain the OK part, so its absence from the player further down shows that
    // the viewer kept it from being built, not that the data lacked it.
    auto viewer = std::make_shared<TextViewer>(common6({TextViewer::OK_PART}), false, false);
    viewer->setTitle("利用規約");
    viewer->scrollTextFontSize = 12;
    viewer->scrollTextLeading = -5;
    viewer->setText("第1条");
    listen(*viewer, {TextViewer::ACCEPT, TextViewer::REJECT, SspjBasedControl::CLOSED});
    popUps.addPopUp(viewer);
    auto& player = realPlayer(*viewer);
    EXPECT_NE(player.getPartByName("panel"), nullptr);
    EXPECT_EQ(player.getPartByName(TextViewer::OK_PART), nullptr);
    // The viewer's anime rests as soon as it is shown, so no frames() call is needed before the
    // tap.
    EXPECT_FALSE(player.isPlaying());

    viewer->agreeButton()->validate();
    testing::tapCentre(*stage, *viewer->agreeButton());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    // ACCEPT must come before closed, so a listener learns the answer while the viewer is still
    // closing.
    EXPECT_EQ(events, (std::vector<std::string>{"ACCEPT", "closed"}));
    EXPECT_EQ(popUps.popUpCount(), 0U);
    EXPECT_TRUE(player.isDisposed());
}

TEST_F(DialogPlayerTest, TheOkPartOfARestingViewerReportsHiddenAtOnce)
{
    // One button part has two meanings: with closeOnTap it closes the viewer with se_002, without
    // it the viewer sends HIDDEN with se_001 and no closed event.
    for (const bool closeOnTap : {false, true}) {
        SCOPED_TRACE(closeOnTap);
        events.clear();
        auto viewer = std::make_shared<TextViewer>(common6({TextViewer::OK_PART}), true, closeOnTap);
        listen(*viewer, {TextViewer::HIDDEN, SspjBasedControl::CLOSED});
        stage->addChild(viewer);
        viewer->validate();
        auto& player = realPlayer(*viewer);
        const auto ok = player.getPartByName(TextViewer::OK_PART);
        ASSERT_NE(ok, nullptr);
        frames(1);
        testing::tapCentre(*stage, *ok);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{closeOnTap ? "se_002" : "se_001"});
        EXPECT_EQ(events, std::vector<std::string>{closeOnTap ? "closed" : "HIDDEN"});
        // In the HIDDEN case the viewer is still on the stage, so it must go before the next pass
        // or it could lie over the new one.
        stage->removeChildren(true);
    }
}

TEST_F(DialogPlayerTest, TheSortDialogOpensToItsNormalFrameAndClosesThroughTheRest)
{
    const std::vector<std::string> buttons{"sort_close_btn", "sort_rare_btn", "sort_fav_btn",
                                           "sort_obtaining_btn"};
    // The opening starts at frame 0 and sort_normal marks frame 6 of 12, so frames 6 to 11 are
    // left for the closing.
    auto dialog = std::make_shared<SortDialog>(
        makeProject("sort", 12, buttons, 0,
                    "<value><name>sort_start</name><time>0</time></value><value><name>sort_normal</"
                    "name><time>6</time></value>"));
    listen(*dialog, {SspjBasedControl::CLOSED});
    popUps.addPopUp(dialog);
    auto& player = realPlayer(*dialog);
    // Ten steps are more than the opening needs; the player must have stopped by itself on frame 6
    // and not run on.
    frames(10);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentFrame(), 6);

    testing::tapCentre(*stage, *player.getPartByName("sort_fav_btn"));
    EXPECT_EQ(dialog->result, SortDialog::RESULT_FAVORITE);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    EXPECT_TRUE(events.empty());
    // The result is set at the tap, but closed waits for the rest of the anime. Three steps from
    // frame 6 are too few to finish it, and ten more are enough.
    frames(3);
    EXPECT_TRUE(events.empty());
    frames(10);
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_EQ(popUps.popUpCount(), 0U);
}

} // namespace
} // namespace vesk::common
