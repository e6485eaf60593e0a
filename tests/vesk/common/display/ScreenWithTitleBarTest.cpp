/*
 * Follows a title bar screen through its life: opening, the back part, early disposal and a start
 * without arguments. open() hands a stocked asset layer to a screen and puts it on the stage,
 * where a fake player logs the calls the screen makes. Time moves only through the juggler, and an
 * animation segment ends only when a test calls finish() on the player. The listener set up in
 * open() counts CLOSED in a field shared by the screens of one test.
 */
#include "vesk/common/display/ScreenWithTitleBar.hpp"

#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/Projects.hpp"

#include "ControlTestSupport.hpp"
#include "StockedAssets.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/GlTestContext.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Texture.hpp"

namespace vesk::common {
namespace {

using testing::ControlTest;

class MenuScreen : public ScreenWithTitleBar {
public:
    // With a closing label the screen plays that segment first, and CLOSED waits until the player
    // finishes it.
    MenuScreen() { closingLabel = "_end"; }
};

class ScreenWithTitleBarTest : public ControlTest {
protected:
    ScreenWithTitleBarTest()
    {
        root->stockSound("se_002");
        root->stockProject(Projects::COMMON_4().id);
        root->stockTexture(CommonAssets::COMMON_BACKGROUND1, background);
    }

    std::shared_ptr<MenuScreen> open()
    {
        auto screen = std::make_shared<MenuScreen>();
        // The assets must be set before the screen reaches the stage, since initialization without
        // them throws, as the last test shows.
        screen->setRootAssets(root);
        closedListener =
            screen->addEventListener(SspjBasedControl::CLOSED, [this](engine::Event&) { ++closed; });
        stage->addChild(screen);
        return screen;
    }

    engine::testing::GlTestContext gl{64, 64};
    std::shared_ptr<engine::Texture> background = engine::Texture::fromColor(*gl.renderer, 8, 8, 0xFF202020);
    std::shared_ptr<testing::StockedAssets> root = std::make_shared<testing::StockedAssets>();
    engine::ListenerHandle closedListener;
    int closed = 0;
};

TEST_F(ScreenWithTitleBarTest, OpensItsTitleBarAfterThreeTenthsOverTheBackgroundWithOneSoundStore)
{
    const auto screen = open();
    auto& player = lastPlayer();
    // At this point the animation is started and centred but stands still; the opening range is
    // logged later.
    EXPECT_EQ(player.log, (std::vector<std::string>{"start /common_title_rule", "center"}));
    EXPECT_FALSE(player.autoPlay);
    EXPECT_FALSE(player.repeat);
    EXPECT_EQ(player.parts->at(ScreenWithTitleBar::BACK_BUTTON).se, ControlPart::Sound(false));

    const auto image = std::dynamic_pointer_cast<engine::Image>(screen->childAt(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->texture(), background);
    EXPECT_EQ(screen->childAt(1), player.display());

    // Only the screen's own layer is registered: the root's sounds are found through it, the
    // earlier store's are not.
    auto& sounds = SoundManager::instance();
    EXPECT_TRUE(sounds.hasSound("se_002"));
    EXPECT_FALSE(sounds.hasSound("se_009"));
    EXPECT_EQ(screen->screenAssets()->layerNum(), 1);

    // 0.29 s falls short of the delay and the log keeps its two entries; 0.02 s more makes 0.31 s,
    // which passes 0.3 s and starts the opening range.
    juggler.advanceTime(0.29);
    EXPECT_EQ(player.log.size(), 2U);
    juggler.advanceTime(0.02);
    EXPECT_EQ(player.log.back(), "range _start+0 _start+14");
}

TEST_F(ScreenWithTitleBarTest, BackPartClosesExceptDuringTheOpening)
{
    enum class When { BeforeOpening, DuringOpening, AfterOpening };
    struct Row {
        When when;
        std::vector<std::string> sounds;
        int closed;
    };
    // Before and after the opening a tap gives both sounds and closes. During it the part still
    // sounds, but the closing does not start, hence one sound and a count of 0.
    for (const Row& row :
         {Row{When::BeforeOpening, {"se_002", "se_002"}, 1}, Row{When::DuringOpening, {"se_002"}, 0},
          Row{When::AfterOpening, {"se_002", "se_002"}, 1}}) {
        SCOPED_TRACE(static_cast<int>(row.when));
        closed = 0;
        const auto screen = open();
        auto& player = lastPlayer();
        // The three states are reached step by step: no time passed, then 0.3 s to start the
        // opening range, then finish() to end it.
        if (row.when != When::BeforeOpening) {
            juggler.advanceTime(0.3);
        }
        if (row.when == When::AfterOpening) {
            player.finish();
        }
        // Empties the recorded sounds, so that the comparison below sees those of the tap alone.
        takeSounds();
        player.tap(ScreenWithTitleBar::BACK_BUTTON);
        EXPECT_EQ(takeSounds(), row.sounds) << "the part's cancel sound, then the closing sound";
        if (row.closed == 1) {
            EXPECT_EQ(player.log.back(), "label _end");
            player.finish();
        }
        EXPECT_EQ(closed, row.closed);
        EXPECT_EQ(screen->disposed(), row.closed == 1);
        // The row tapped during the opening leaves its screen on the stage, so it is removed
        // before the next row opens another.
        screen->removeFromParent(true);
    }
}

TEST_F(ScreenWithTitleBarTest, DisposalWithinThreeTenthsCancelsTheOpeningAndReleasesTheLayer)
{
    const auto screen = open();
    juggler.advanceTime(0.1);
    screen->removeFromParent(true);
    EXPECT_EQ(screen->screenAssets(), nullptr);
    EXPECT_FALSE(SoundManager::instance().hasSound("se_002"));
    // A full second later the log still has its two entries, so the pending opening was cancelled
    // and did not reach the disposed player.
    juggler.advanceTime(1);
    EXPECT_EQ(lastPlayer().log.size(), 2U);
    EXPECT_EQ(lastPlayer().disposals, 1);
}

TEST_F(ScreenWithTitleBarTest, ScreenWithoutArgumentsFailsAtInitialization)
{
    const auto screen = std::make_shared<MenuScreen>();
    try {
        screen->validate();
        FAIL() << "no error";
    } catch (const engine::Error& error) {
        EXPECT_STREQ(error.what(), "ScreenWithTitleBar: no screen arguments");
    }
}

} // namespace
} // namespace vesk::common
