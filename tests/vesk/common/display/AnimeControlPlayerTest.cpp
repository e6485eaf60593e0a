/*
 * Plays a small generated popup through a control and its AnimeControlPlayer, and checks the
 * outcome by pixels, sounds, events and frame numbers. The fixture installs the services that let
 * a control create its player on the test's juggler and renderer. show() builds a control, lets
 * the caller edit its part table, puts it on the stage and records its "ok" and "closed" events.
 * Tests then alternate between frames(), which moves the animation on, and tap() or pixel(). Their
 * coordinates and frame numbers follow from the layout in makeProject().
 */
#include "vesk/common/display/AnimeControlPlayer.hpp"

#include "ControlTestSupport.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "SmallProject.hpp"
#include "vesk/sspjplayer/player/PartAnimePlayer.hpp"

#include "engine/display/GlTestContext.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vesk::common {
namespace {

using testing::cellMapXml;
using testing::partAnimeXml;
using testing::partXml;

// A null root with two buttons and a red mark below it; twenty frames, "idle" at 10, "close" at 12.
std::shared_ptr<sspjplayer::Project> makeProject(engine::Renderer& renderer)
{
    // Part positions count y upwards and the stage counts it downwards: ok_btn at (20, -20) is
    // tapped at {20, 20}, close_btn at {20, 60}, and the mark is read at (100, 20).
    const std::string pack = testing::packXml(
        "popup", "main", 20,
        partXml("root", 0, -1, "null") + partXml("ok_btn", 1, 0) + partXml("close_btn", 2, 0) +
            partXml("mark", 3, 0),
        partAnimeXml("root", "", 0, 0) + partAnimeXml("ok_btn", "btn", 20, -20) +
            partAnimeXml("close_btn", "btn", 20, -60) + partAnimeXml("mark", "mark", 100, -20),
        "<value><name>idle</name><time>10</time></value><value><name>close</name><time>12</time></value>");
    // The cells must match the painter below: columns from 20 on are the mark, rows 0 to 9 the
    // normal button and rows 10 to 19 the pressed one.
    const std::string cells =
        cellMapXml({{"btn", 0, 0, 20, 10}, {"btn_down", 0, 10, 20, 10}, {"mark", 20, 0, 10, 10}});
    // Green buttons, dark green pressed, a red mark.
    return testing::smallProject(renderer, {pack}, cells, 32, 20, [](int x, int y) -> std::uint32_t {
        if (x >= 20) {
            return 0xFFFF0000;
        }
        return y < 10 ? 0xFF00A000 : 0xFF004000;
    });
}

class PopUpControl : public SspjBasedControl {
public:
    explicit PopUpControl(ProjectPtr project) : SspjBasedControl(std::move(project))
    {
        ControlPart ok;
        ok.objectType = "button";
        ok.downCell = "btn_down";
        ok.se = true;
        ok.event = std::string("ok");
        (*partsConfig)["ok_btn"] = ok;
        ControlPart close;
        close.objectType = "button";
        (*partsConfig)["close_btn"] = close;
        // Together these make a tap on close_btn jump to frame 12 and play to the last frame
        // before the control closes. The button needs no event of its own.
        closeButtonName = "close_btn";
        closingLabel = "close";
    }
    using SspjBasedControl::partsConfig;
};

class AnimeControlPlayerTest : public testing::ControlTest {
protected:
    // The body runs after gl is constructed, so the factory receives a live renderer; the juggler
    // is inherited from the base fixture.
    AnimeControlPlayerTest()
    {
        SspjBasedControl::installServices(
            {&juggler, AnimeControlPlayer::factory({&juggler, gl.renderer.get()}), [] { return false; }});
    }

    std::shared_ptr<PopUpControl> show(const std::function<void(ControlPartTable&)>& configure = nullptr)
    {
        // configure runs before the control joins the stage. The listeners are attached
        // afterwards, so an event sent during addChild would not be recorded.
        auto control = std::make_shared<PopUpControl>(makeProject(*gl.renderer));
        if (configure) {
            configure(*control->partsConfig);
        }
        stage->addChild(control);
        handles.push_back(
            control->addEventListener("ok", [this](engine::Event&) { events.emplace_back("ok"); }));
        handles.push_back(control->addEventListener(
            SspjBasedControl::CLOSED, [this](engine::Event&) { events.emplace_back("closed"); }));
        return control;
    }

    // Reaches the animation player behind the control's interface. The reference cast throws
    // std::bad_cast if the control holds another kind of player. The result owns nothing, so
    // callers keep the control alive while they use it.
    static sspjplayer::AnimePlayer& realPlayer(const SspjBasedControl& control)
    {
        return *dynamic_cast<AnimeControlPlayer&>(*control.animePlayer()).animePlayer();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The tiny surplus keeps rounding from leaving a step just short of one thirtieth of a
            // second, which would delay a frame.
            juggler.advanceTime(1.0 / 30.0 + 1e-9);
        }
    }

    void tap(engine::Point p)
    {
        stage->touchAt(0, engine::TouchPhase::Began, p);
        stage->touchAt(0, engine::TouchPhase::Ended, p);
    }

    std::uint32_t pixel(int x, int y)
    {
        const engine::Pixels p = gl.renderer->snapshotStage(*stage);
        const auto px = engine::testing::pixelAt(p, x, y);
        // Packs red, green and blue and drops alpha, so the texture colour 0xFF00A000 is compared
        // as 0x00A000.
        return (std::uint32_t{px[0]} << 16) | (std::uint32_t{px[1]} << 8) | px[2];
    }

    engine::testing::GlTestContext gl;
    std::vector<std::string> events;
    std::vector<engine::ListenerHandle> handles;
};

TEST_F(AnimeControlPlayerTest, OpensTapsAndClosesThroughItsLabel)
{
    const auto control = show();
    sspjplayer::AnimePlayer& player = realPlayer(*control);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(pixel(20, 20), 0x00A000U);

    // A tap during the opening sounds but sends nothing.
    tap({20, 20});
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"se_001"});
    EXPECT_TRUE(events.empty());

    // 25 steps outlast the twenty frames, so playback has stopped on the last index, 19.
    frames(25);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.currentFrame(), 19);
    // Began and Ended are sent apart here because the pressed cell shows only between them.
    stage->touchAt(0, engine::TouchPhase::Began, {20, 20});
    EXPECT_EQ(pixel(20, 20), 0x004000U);
    stage->touchAt(0, engine::TouchPhase::Ended, {20, 20});
    EXPECT_EQ(events, std::vector<std::string>{"ok"});

    tap({20, 60});
    // Only sounds since the previous takeSounds() are returned: one for the ok tap and one for the
    // close tap.
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"se_001", "se_002"}));
    EXPECT_EQ(player.currentFrame(), 12);
    // Closing starts at frame 12, so seven steps reach frame 19 with the control still open; the
    // eighth ends the range and sends "closed".
    frames(7);
    EXPECT_EQ(events, std::vector<std::string>{"ok"});
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"ok", "closed"}));
    EXPECT_TRUE(control->disposed());
    // The local control pointer is still held, which keeps the player readable after disposal.
    EXPECT_TRUE(player.isDisposed());
    EXPECT_EQ(control->parent(), nullptr);
    EXPECT_EQ(juggler.size(), 0U);
}

TEST_F(AnimeControlPlayerTest, LabelRangesEndWithTheirCallbackOnce)
{
    struct Case {
        const char* name;
        std::function<void(IControlPlayer&, IControlPlayer::EndCallback)> play;
        int endFrame;
    };
    // In playLabel2Label the end is exclusive: idle at 10 with offset 0 stops at 9, and _start at
    // 0 with offset 3 stops at 2. playLabel instead runs onto the next label's frame, 12, or to
    // the last frame, 19, when no label follows.
    const std::vector<Case> cases{
        {"label to the next label's own frame",
         [](IControlPlayer& p, auto done) { p.playLabel("idle", std::move(done)); }, 12},
        {"start to a label, offset 0",
         [](IControlPlayer& p, auto done) { p.playLabel2Label("_start", "idle", std::move(done), 0, 0); }, 9},
        {"start to start, end offset 3",
         [](IControlPlayer& p, auto done) { p.playLabel2Label("_start", "_start", std::move(done), 0, 3); },
         2},
        {"last label to the end", [](IControlPlayer& p, auto done) { p.playLabel("close", std::move(done)); },
         19},
    };
    const auto control = show();
    sspjplayer::AnimePlayer& player = realPlayer(*control);
    // Lets the opening finish first, so that its end cannot be mistaken for the end of a case.
    frames(25);
    for (const Case& c : cases) {
        std::vector<int> ends;
        c.play(*control->animePlayer(), [&] { ends.push_back(player.currentFrame()); });
        // Longer than the longest range, so a callback that fired twice would add a second entry
        // and fail the comparison.
        frames(25);
        EXPECT_EQ(ends, std::vector<int>{c.endFrame}) << c.name;
        EXPECT_FALSE(control->animePlayer()->isPlaying()) << c.name;
    }
}

TEST_F(AnimeControlPlayerTest, ThePlayerReadsTheControlsPartTableInPlace)
{
    const auto control = show([](ControlPartTable& parts) {
        parts["close_btn"].visible = false;
        parts["mark"] = ControlPart{};
    });
    sspjplayer::AnimePlayer& player = realPlayer(*control);
    // A part hidden before the control is shown has no counterpart in the player at all.
    EXPECT_EQ(player.getPartByName("close_btn"), nullptr);
    frames(25);
    EXPECT_EQ(pixel(100, 20), 0xFF0000U);

    (*control->partsConfig)["mark"].visible = false;
    // The animation has already stopped, so the redraw applies the changed table entry on the same
    // frame.
    player.redrawCurrentFrame();
    EXPECT_NE(pixel(100, 20), 0xFF0000U);
}

} // namespace
} // namespace vesk::common
