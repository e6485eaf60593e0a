/*
 * Checks the start-up object that joins the application, the stage and the root frame: when
 * loading begins, how long the logo stays, how errors and lifecycle events are handled and how the
 * stage is fitted to the screen. The rig builds it over fakes and a clock moved by hand, and its
 * log shows the order of events. Loading needs the root object, made on the first frame, and on a
 * desktop also an invoke. Parts of the setup are global, so the rig installs them before
 * construction and clears them when it is destroyed.
 */
#include "vesk/Startup.hpp"

#include "support/RecordingAlerts.hpp"
#include "support/RecordingHitSender.hpp"
#include "vesk/HubStack.hpp"
#include "vesk/common/display/AssetTestSupport.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/native2d/LoadingDialog.hpp"
#include "vesk/home/Home.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/app/Application.hpp"
#include "engine/app/SdlSystem.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/KeyboardEvent.hpp"
#include "engine/display/Stage.hpp"
#include "engine/overlay/OverlayObject.hpp"
#include "engine/ui/Alert.hpp"
#include "engine/ui/PopUpManager.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <stdexcept>

namespace vesk {
namespace {

using Lines = std::vector<std::string>;

// Makes the device look like an Android phone to code that asks DeviceUtil, whatever system the
// tests run on.
class AndroidFacts final : public utils::DeviceUtil::Facts {
public:
    [[nodiscard]] std::string manufacturer() const override { return "Android Linux"; }
    [[nodiscard]] std::string osDescription() const override { return "Android 13"; }
    [[nodiscard]] native::DeviceInfo deviceInfo() const override
    {
        return {.model = "Pixel", .version = "13"};
    }
};

// What a test may vary. The defaults describe a desktop whose screen has the stage's own size of
// 640 by 1136, with an unknown dpi of 0 and no tracking id, which leaves analytics off.
struct StartupOptions {
    bool mobileEmulation = false;
    bool android = false;
    float screenWidth = 640;
    float screenHeight = 1136;
    double screenDpi = 0;
    std::string driver = "llvmpipe (LLVM 15.0.6, 256 bits)";
    std::string trackingId;
};

// The entry object over the fake native side, a recording analytics sender and alerts, fake
// root-frame parts and a hand-driven clock.
class StartupRig {
public:
    explicit StartupRig(const StartupOptions& options = {})
    {
        if (options.android) {
            // Must be in place before Startup is constructed below, so that the constructor
            // already sees an Android device.
            utils::DeviceUtil::useFacts(std::make_shared<AndroidFacts>());
        }
        application.createDirectories();
        std::filesystem::create_directories(hub.directory / "app" / "pkg");
        utils::AssetUtil::setDirectories(utils::AssetUtil::directoriesOf(application));
        Startup::Services services;
        services.frameParts.bootScreen = [this](const OuterFrame::Assets&, bool) {
            // Logs the clock cut to whole milliseconds, so a test can compare the moment of the
            // boot as text.
            log.push_back("boot at " + std::to_string(static_cast<int>(now)));
            return std::make_shared<engine::Component>();
        };
        services.frameParts.pauseSound = [this] { log.push_back("pause sound"); };
        services.frameParts.resumeSound = [this] { log.push_back("resume sound"); };
        services.loadLoadingBundle = [this](std::function<void(const Startup::Bundle&)> done) {
            log.push_back("load bundle");
            // Keeps the callback so that the test decides when the loading bundle arrives.
            bundleDone = std::move(done);
        };
        services.assetServices = assets.services();
        services.juggler = &juggler;
        services.nativeOverlay = overlay;
        services.nowMilliseconds = [this] { return now; };
        services.screenDpi = options.screenDpi;
        services.trackingId = options.trackingId;
        services.tracker.sender = sender;
        services.tracker.clientIdStore = std::make_shared<testing::MemoryClientIdStore>();
        // The pop-up manager is global and is installed before the start-up object exists; the
        // destructor takes it out again.
        engine::PopUpManager::install(popUps);
        startup =
            std::make_unique<Startup>(common::StartupBase::Host{.application = &application,
                                                                .loop = &hub.loop,
                                                                .stage = stage,
                                                                .bridge = &hub.bridge,
                                                                .alerts = &alerts,
                                                                .screenWidth = options.screenWidth,
                                                                .screenHeight = options.screenHeight,
                                                                .driverDescription = options.driver,
                                                                .mobileEmulation = options.mobileEmulation},
                                      std::move(services));
        // After the start-up's own hooks: it sees what they did.
        errorHooks = application.addUncaughtErrorHandler([this](const std::exception_ptr&) {
            // Records how many hits and alerts exist when this handler runs. Since it was added
            // last, "hits 2 alerts 1" proves that both earlier hooks had already done their work.
            log.push_back("hits " + std::to_string(sender->hits.size()) + " alerts " +
                          std::to_string(alerts.alerts.size()));
        });
    }
    StartupRig(const StartupRig&) = delete;
    StartupRig& operator=(const StartupRig&) = delete;
    ~StartupRig()
    {
        // The start-up object goes first, while the stage, the alerts and the global helpers it
        // was given still exist. The calls after it undo global state that the next rig in the
        // same process would otherwise inherit.
        startup.reset();
        stage->dispose();
        engine::PopUpManager::install(nullptr);
        metrics::Tracker::reset();
        utils::DeviceUtil::useFacts(nullptr);
    }

    // Runs one frame: the root object is made on the first.
    void frame() { hub.loop.step(); }
    // The clock moves; the logo's removal runs on the juggler.
    void advance(double milliseconds)
    {
        // The clock moves before the juggler, so a callback run by the juggler reads the new time.
        // The juggler counts in seconds, hence the division.
        now += milliseconds;
        juggler.advanceTime(milliseconds / 1000.0);
    }
    // Joins each hit's "t" value with its "sc" value if there is one: the first hit reads
    // "screenview:start", and an exception without "sc" is plain "exception".
    [[nodiscard]] std::vector<std::string> hitTypes() const
    {
        std::vector<std::string> types;
        for (const auto& hit : sender->hits) {
            types.push_back(hit.get("t").value_or("") + (hit.get("sc") ? ":" + *hit.get("sc") : ""));
        }
        return types;
    }

    // Has to stay ahead of the application, whose directories are taken from hub.directory in its
    // initialiser. In the same way the pop-up manager needs the stage declared before it.
    testing::HubStack hub;
    engine::Application application{
        {.dataDirectory = hub.directory / "data", .applicationDirectory = hub.directory / "app"}};
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<engine::OverlayObject> overlay = std::make_shared<engine::OverlayObject>();
    std::shared_ptr<engine::PopUpManager> popUps = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    engine::Juggler juggler;
    testing::AssetTestRig assets;
    testing::RecordingAlerts alerts;
    std::shared_ptr<testing::RecordingHitSender> sender = std::make_shared<testing::RecordingHitSender>();
    std::function<void(const Startup::Bundle&)> bundleDone;
    engine::Subscription errorHooks;
    double now = 0;
    Lines log;
    std::unique_ptr<Startup> startup;
};

TEST(StartupTest, TheLogoStaysUntilASecondAfterTheQueueAndAtLeast150MsAfterTheBoot)
{
    // One queue that ends before the first second, one exactly at it and one well after it.
    for (const double queueMs : {200.0, 1000.0, 3000.0}) {
        StartupRig rig;
        EXPECT_TRUE(rig.startup->loadingDialog());
        EXPECT_EQ(rig.overlay->children().size(), 1u) << "the logo shows from the construction on";
        rig.frame();
        rig.application.invoke({});
        ASSERT_TRUE(rig.bundleDone);
        // Even a null bundle lets the start continue. The logo's display time counts from here, at
        // 0 on the rig's clock.
        rig.bundleDone(nullptr);
        EXPECT_EQ(rig.startup->logoDisplayStart(), 0);
        rig.now = queueMs;
        // Ends the asset queue, which makes the root frame create its boot screen at the current
        // time.
        rig.assets.finish();
        EXPECT_FALSE(rig.assets.errors.empty()) << "the missing packaged files are reported";
        ASSERT_EQ(rig.log.back(), "boot at " + std::to_string(static_cast<int>(queueMs)));
        // The remaining wait. A queue done at 200 leaves 950, so the logo goes at 1150; one done
        // at 1000 also ends at 1150, and one done at 3000 ends at 3150. The checks sit 1 ms before
        // and 1 ms after that moment.
        const double expected = queueMs < 1000 ? 1150 - queueMs : 150;
        rig.advance(expected - 1);
        EXPECT_TRUE(rig.startup->loadingDialog()) << queueMs;
        rig.advance(2);
        EXPECT_FALSE(rig.startup->loadingDialog()) << queueMs;
        EXPECT_TRUE(rig.overlay->children().empty());
    }
}

TEST(StartupTest, StartsOnceWhetherTheInvokeComesBeforeOrAfterTheRoot)
{
    {
        StartupRig rig;
        rig.application.invoke({});
        rig.frame();
        // A second frame and, further down, a second invoke must not load the bundle again.
        rig.frame();
        EXPECT_EQ(rig.log, (Lines{"load bundle"}));
        rig.application.invoke({});
        EXPECT_EQ(rig.log, (Lines{"load bundle"}));
    }
    {
        StartupRig rig;
        rig.frame();
        EXPECT_TRUE(rig.log.empty()) << "a desktop waits for its invoke";
        // The root already exists after the frame, so the missing invoke is what holds the loading
        // back.
        EXPECT_TRUE(rig.startup->root());
        rig.application.invoke({});
        EXPECT_EQ(rig.log, (Lines{"load bundle"}));
        EXPECT_NO_THROW((void)Vesk::serverEvent()) << "the hub was initialized with the root";
    }
}

TEST(StartupTest, AnalyticsHookComesBeforeTheAlertAndAnEmptyIdInstallsOnlyTheAlert)
{
    {
        StartupRig rig({.trackingId = "UA-1-1"});
        // The first hit is sent during construction and opens the session. The error adds the
        // second, which gives the "hits 2" below.
        EXPECT_EQ(rig.hitTypes(), (Lines{"screenview:start"}));
        rig.application.reportUncaughtError(std::make_exception_ptr(std::runtime_error("boom")));
        EXPECT_EQ(rig.hitTypes().back(), "exception");
        ASSERT_EQ(rig.alerts.alerts.size(), 1u);
        EXPECT_EQ(rig.log.back(), "hits 2 alerts 1") << "analytics, then the alert, then later handlers";
        rig.application.exit();
        EXPECT_EQ(rig.hitTypes().back(), "event:end");
    }
    {
        StartupRig rig;
        rig.application.reportUncaughtError(std::make_exception_ptr(std::runtime_error("boom")));
        rig.application.exit();
        EXPECT_TRUE(rig.hitTypes().empty());
        // Without a tracking id the alert is still shown, and neither the error nor the exit sends
        // a hit.
        EXPECT_EQ(rig.alerts.alerts.size(), 1u);
    }
}

struct ViewportCase {
    float width;
    float height;
    engine::Rectangle viewport;
};

class StartupViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(StartupViewportTest, MobileEmulationFitsTheStageIntoTheScreen)
{
    const auto& c = GetParam();
    StartupRig rig({.mobileEmulation = true, .screenWidth = c.width, .screenHeight = c.height});
    const auto& v = rig.startup->viewport();
    // The expected numbers are rounded to one decimal, so they are compared with a tolerance of
    // 0.1.
    EXPECT_NEAR(v.x, c.viewport.x, 0.1);
    EXPECT_NEAR(v.y, c.viewport.y, 0.1);
    EXPECT_NEAR(v.width, c.viewport.width, 0.1);
    EXPECT_NEAR(v.height, c.viewport.height, 0.1);
    // The stage keeps its logical size on each screen; the viewport alone is scaled.
    EXPECT_EQ(rig.stage->stageWidth(), 640);
    EXPECT_EQ(rig.stage->stageHeight(), 1136);
    EXPECT_EQ(rig.startup->screenDpi(), 0);
}

// The smaller of the two ratios sets the scale and the rest is split into equal margins. For 1080
// by 1920 the ratios are 1.6875 and about 1.690; 1136 * 1.6875 is 1917, which leaves 3 and so y =
// 1.5. For 1536 by 2048 the height decides: about 1.803 * 640 is 1153.8, and half of the remaining
// 382.2 is 191.1.
INSTANTIATE_TEST_SUITE_P(Screens, StartupViewportTest,
                         ::testing::Values(ViewportCase{1080, 1920, {0, 1.5F, 1080, 1917}},
                                           ViewportCase{1536, 2048, {191.1F, 0, 1153.8F, 2048}},
                                           ViewportCase{640, 1136, {0, 0, 640, 1136}}));

TEST(StartupTest, TheDesktopKeepsTheStageAt192DpiAndASoftwareDriverRunsAt30)
{
    {
        StartupRig desktop({.screenWidth = 1920, .screenHeight = 1080, .driver = "SoftWare Rasterizer"});
        const auto& v = desktop.startup->viewport();
        // Without mobile emulation the viewport is neither scaled nor centred, even on a screen
        // that is less high than the stage.
        EXPECT_EQ(std::tie(v.x, v.y, v.width, v.height), std::make_tuple(0.0F, 0.0F, 640.0F, 1136.0F));
        EXPECT_EQ(desktop.startup->screenDpi(), 192);
        // The mixed case in "SoftWare" shows that the driver's description is matched regardless
        // of case.
        EXPECT_EQ(desktop.hub.loop.frameRate(), 30);
    }
    StartupRig mesa;
    EXPECT_EQ(mesa.hub.loop.frameRate(), 60) << "llvmpipe keeps the configured rate";
}

TEST(StartupTest, TheContactReportGetsTheScreenAndItsDpiOr72WhenUnknown)
{
    struct Case {
        StartupOptions options;
        double dpi;
    };
    for (const Case& c :
         {Case{{.mobileEmulation = true, .screenWidth = 1080, .screenHeight = 1920, .screenDpi = 401}, 401},
          Case{{.screenWidth = 750, .screenHeight = 1334}, 72}}) {
        // The facts are read through a static function, so the rig has to be constructed first:
        // its start-up object is what supplies the screen.
        const StartupRig rig(c.options);
        const home::Home::DeviceFacts facts = home::Home::deviceFacts();
        // The value comes from the screenDpi service, 401 in the first case. The second leaves it
        // at 0 and gets 72, not the 192 that a desktop start-up reports as its own screenDpi.
        EXPECT_EQ(facts.dpi, c.dpi);
        EXPECT_EQ(facts.screenWidth, static_cast<int>(c.options.screenWidth));
        EXPECT_EQ(facts.screenHeight, static_cast<int>(c.options.screenHeight));
    }
}

TEST(StartupTest, MobileLifecycleStopsRenderingAndPausesTheRootOnceItExists)
{
    StartupRig rig({.mobileEmulation = true, .screenWidth = 1080, .screenHeight = 1920});
    // No frame has run yet, so there is no root to pause: rendering stops and restarts, but the
    // log stays empty.
    rig.application.deactivate();
    EXPECT_FALSE(rig.startup->isRendering());
    rig.application.activate();
    EXPECT_TRUE(rig.startup->isRendering());
    EXPECT_TRUE(rig.log.empty());
    rig.frame();
    EXPECT_EQ(rig.log, (Lines{"load bundle"})) << "the mobile branch starts at once";
    rig.application.deactivate();
    rig.application.activate();
    // Now that the root exists, the same two calls also reach its sound. The bundle is not loaded
    // a second time.
    EXPECT_EQ(rig.log, (Lines{"load bundle", "pause sound", "resume sound"}));
}

TEST(StartupTest, MinimisingTheEmulatedPhoneWindowPausesAndRestoringResumes)
{
    StartupRig rig({.mobileEmulation = true, .screenWidth = 1080, .screenHeight = 1920});
    rig.frame();
    // Sends a real SDL window event through the engine's translation, which must report it as
    // handled, so the path from SDL to the application is covered as well.
    const auto window = [&rig](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        EXPECT_TRUE(engine::applySdlLifecycleEvent(rig.application, event));
    };
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(rig.startup->isRendering());
    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(rig.startup->isRendering());
    EXPECT_EQ(rig.log, (Lines{"load bundle", "pause sound", "resume sound"}));
}

// Each press of the back key opens an alert of its own, and the answer to one of them decides
// whether the application exits.
TEST(StartupTest, AndroidBackKeyOpensOneQuitAlertPerPress)
{
    StartupRig rig({.android = true});
    // Searches the stage anew on each call, so the list follows alerts that have been closed. The
    // later one is answered first below, which keeps index 0 valid for the other.
    const auto alerts = [&rig] {
        std::vector<std::shared_ptr<engine::Alert>> open;
        for (const auto& child : rig.stage->children()) {
            if (auto alert = std::dynamic_pointer_cast<engine::Alert>(child)) {
                open.push_back(alert);
            }
        }
        return open;
    };
    rig.stage->keyDown(engine::KeyboardEvent::BACK);
    rig.stage->keyDown(engine::KeyboardEvent::BACK);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[0]->message().text(), common::StartupBase::QUIT_MESSAGE);
    alerts()[1]->dispatchEventWith(engine::Alert::CLOSE, false, std::string("Cancel"));
    EXPECT_FALSE(rig.application.exiting());
    // The label comes with spaces around it and still counts as OK, so it must not be compared as
    // it stands.
    alerts()[0]->dispatchEventWith(engine::Alert::CLOSE, false, std::string("  OK  "));
    EXPECT_TRUE(rig.application.exiting());
}

} // namespace
} // namespace vesk
