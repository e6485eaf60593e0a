// The shell against the devserver on a free loopback port, headless: with the configuration loaded,
// the boot screen goes from the caution to the title, whose tap starts the game; the root frame
// picks the first screen from the stored tutorial flags, and a network error leads back to the
// title.

#include "engine/display/GlTestContext.hpp"
#include "support/ErrorTexts.hpp"
#include "support/PollUntil.hpp"
#include "support/RecordingAlerts.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/common/display/CommonUiFixture.hpp"
#include "vesk/platform/FakePlatformContexts.hpp"

#include "vesk/ShellParts.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/boot/BootScreen.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/CommonUIFrame.hpp"
#include "vesk/common/display/LayeredAssets.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/placeholder/PlaceholderScreen.hpp"
#include "vesk/placeholder/PlaceholderScreens.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "engine/app/Application.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Stage.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace vesk {
namespace {

using namespace std::chrono_literals;

// The seed and the fake platform both use this id, which is how the device is recognised as the
// seeded player.
constexpr const char* SEEDED_UIID = "5E5E0001-0000-4000-8000-000000000001";

// Read in binary so that the bytes come through unchanged; a file that cannot be opened gives an
// empty string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The seed holds no tutorial flags. Those live in the fake platform's store, where each test sets
// its own.
std::string seedJson()
{
    return R"({"players":[{"uiid":")" + std::string(SEEDED_UIID) +
           R"(","platform":1,"name":"Mirei","givenName":"Mirei","rank":4,"jewels":120,"golds":5400,
           "stamina":18,"maxStamina":24,"characters":[{"characterId":1,"name":"Kei","level":5}]}]})";
}

class ShellE2ETest : public ::testing::Test {
protected:
    // The order matters from here on: the server starts before its port goes into ConfigUrl, the
    // asset directories are set before the native ones are initialised, and Vesk is installed and
    // initialised before its client configuration is handed to the boot services.
    ShellE2ETest()
        : server(serverOptions()),
          extension(drain.queue(), {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 2}),
          platform(platform::PlatformUtil::System::Linux, makePlatform(), {}, drain, quiet())
    {
        server.start();
        std::filesystem::create_directories(directory.path() / "pkg");
        std::ofstream(directory.path() / "pkg" / "ConfigUrl")
            << "http://127.0.0.1:" << server.port() << devserver::ConfigService::PREFIX
            << "client-{0}-{1}.cfg\n";
        utils::AssetUtil::setDirectories(
            {directory.path() / "storage", directory.path(), std::nullopt, "1.0.0"});
        utils::AssetUtil::initNativePkgDir();
        utils::AssetUtil::initNativeResDir();
        EXPECT_EQ(bridge.asyncLoaderInit(4), 0);
        // Vesk keeps its state in statics shared by the tests of this process, so anything left
        // over is cleared before the install.
        Vesk::reset();
        Vesk::install({.bridge = &bridge,
                       .platform = &platform,
                       .loop = &loop,
                       .packageDirectory = directory.path() / "pkg",
                       .applicationDirectory = directory.path(),
                       .osLetter = std::string("d"),
                       .log = quiet()});
        Vesk::initialize();
        engine::PopUpManager::install(popUps);
        // The pointers lead to members of this fixture, so the destructor clears the services
        // before those members go.
        boot::BootServices::install({.application = &application,
                                     .alerts = &alerts,
                                     .juggler = &juggler,
                                     .nativeUtil = &bridge,
                                     .config = &Vesk::clientConfig(),
                                     .resDir = utils::AssetUtil::resDir()});
        common::testing::registerHeaderFonts(gl.renderer.get());
        assets->addAllProject(
            {{common::Projects::COMMON_UI().id, common::testing::buildCommonUiProject(*gl.renderer)}});
        // With the drain attached to the loop, stepping frames is enough to deliver network
        // reports, which is why waitUntil does nothing but step.
        draining = drain.attach(loop);
        // Both clocks advance by the same frame time, the juggler's animations before the stage.
        frameListener = loop.addFrameListener([this](double seconds) {
            juggler.advanceTime(seconds);
            stage->advanceTime(seconds);
        });
        // Errors that reach the loop are collected as text, so a test can expect them or require
        // that there are none.
        loop.setUncaughtErrorHandler(testing::collectErrorTexts(errors));
        ShellContext context{&juggler, gl.renderer.get(), stage, [] {}};
        auto parts = makeShellParts(context);
        // The configuration is loaded by the test: every boot starts at the caution.
        parts.bootScreen = [this](const OuterFrame::Assets& layer, bool skipUnpacking) {
            // One entry for each boot screen made, so the size counts the boots and the value
            // tells whether unpacking was to be skipped.
            bootRequests.push_back(skipUnpacking);
            return std::make_shared<boot::BootScreen>(layer, true);
        };
        // The test package has no quest files: the footer walk meets the quest placeholder.
        parts.screens["quest"] = placeholder::factoryOf("quest");
        // Nor story files: the story list is the plain placeholder that reads its jump.
        parts.screens["story"] = placeholder::factoryOf("story");
        // The test package has no story files: the prologue meets the story player's placeholder.
        parts.screens["adv"] = placeholder::factoryOf("adv");
        // The test package has no title project: the layer holds a stand-in for every return.
        parts.reloadTitle = [this,
                             reload = parts.reloadTitle](const OuterFrame::Assets& layer,
                                                         std::function<void(std::vector<std::string>)> done) {
            layer->addAllProject({{common::Projects::START().id, nullptr}});
            // reload is the original function. The capture copied it before the assignment
            // replaced it, so this call does not come back to the wrapper.
            reload(layer, std::move(done));
        };
        // The player taps the title as soon as it shows.
        titleTap = loop.addFrameHook([this] {
            // The hook can run before a boot screen exists or after it has gone, hence the null
            // checks. It taps on each frame on which a title is present, so it also starts the
            // game again after a return to the title.
            const auto* boot = frame ? dynamic_cast<boot::BootScreen*>(frame->bootScreen().get()) : nullptr;
            if (boot != nullptr && boot->title()) {
                boot->title()->tapToStart();
            }
        });
        // Built last, because the parts are moved into it and need to hold every replacement made
        // above.
        frame = std::make_shared<OuterFrame>(std::move(parts));
        stage->addChild(frame);
    }
    ~ShellE2ETest() override
    {
        // The stage is disposed while the renderer, the juggler and the services still exist. The
        // static holders are emptied next, before the members they point to are destroyed.
        stage->dispose();
        engine::PopUpManager::install(nullptr);
        boot::BootServices::clear();
        Vesk::reset();
    }

    // Runs while server is being built, so it relies on directory alone, which is declared first.
    devserver::DevServerOptions serverOptions()
    {
        std::filesystem::create_directories(directory.path());
        devserver::DevServerOptions options;
        options.dbPath = (directory.path() / "devserver.db").string();
        options.seedJson = seedJson();
        options.gameDataJson =
            readFile(std::filesystem::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
        options.admin = true;
        return options;
    }
    std::unique_ptr<native::IPlatformContext> makePlatform()
    {
        auto context = std::make_unique<testing::FakePlatformContext>();
        context->uiid = SEEDED_UIID;
        store = context.get();
        return context;
    }
    static external::LogSink quiet()
    {
        return [](const std::string&) {};
    }

    // Steps frames (the first hook drains the native reports) until the condition holds; the sockets run in
    // real time, so the wait is bounded by a deadline.
    bool waitUntil(const std::function<bool()>& condition)
    {
        return testing::pollUntil(condition, [this] { loop.step(); });
    }
    // Loads the client configuration from the devserver, then starts the root frame.
    void start()
    {
        // The listener writes to this local. The handle in complete is declared after it and is
        // therefore destroyed before it.
        bool loaded = false;
        const auto complete = Vesk::clientConfig().addEventListener(
            net::ClientConfig::COMPLETE, [&loaded](engine::Event&) { loaded = true; });
        Vesk::clientConfig().loadXML();
        ASSERT_TRUE(waitUntil([&loaded] { return loaded; }));
        // The root frame starts once the configuration is there, because the replaced boot screen
        // begins at the caution and loads none itself.
        frame->start(assets);
    }
    // The id alone is not enough: it may already match while the change of screens is still
    // running, so the end of the transition is awaited too.
    bool waitForScreen(const std::string& id)
    {
        return waitUntil([&] {
            auto& nav = frame->screenNavigator();
            return nav.activeScreenId() == id && !nav.isTransitionActive();
        });
    }
    // Works for placeholder screens; for another type the reference cast throws std::bad_cast.
    // Call it after waitForScreen.
    [[nodiscard]] placeholder::PlaceholderScreen& screen() const
    {
        return dynamic_cast<placeholder::PlaceholderScreen&>(*frame->screenNavigator().activeScreen());
    }
    [[nodiscard]] std::shared_ptr<common::CommonUIFrame> ui() const { return frame->ui(); }
    [[nodiscard]] int requests(int cmd) { return server.game().requestCount(cmd); }

    testing::TempDirectory directory{"vesk-shell-e2e"};
    devserver::DevServer server;
    external::StatusDrain drain{quiet()};
    native::NativeUtilExtension extension;
    external::NativeUtil bridge{extension, drain, quiet()};
    // Must be declared before platform: makePlatform() sets it while platform is built, and a
    // later nullptr initializer would undo that.
    testing::FakePlatformContext* store = nullptr;
    platform::PlatformUtil platform;
    engine::FrameLoop loop;
    engine::testing::GlTestContext gl{640, 1136};
    engine::Juggler juggler;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
    std::shared_ptr<engine::PopUpManager> popUps = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    std::shared_ptr<common::IAssets> assets = std::make_shared<common::LayeredAssets>(
        nullptr, common::AssetServices::standard(juggler, *gl.renderer));
    // Declared after the stage, assets, juggler and renderer it works with, so this reference is
    // given up before they are. The subscriptions below go earlier still, so the tap hook is gone
    // before frame is.
    std::shared_ptr<OuterFrame> frame;
    engine::Subscription draining;
    engine::Subscription frameListener;
    testing::RecordingAlerts alerts;
    engine::Application application{{"1.0.0", directory.path(), directory.path()}};
    std::vector<bool> bootRequests;
    engine::Subscription titleTap;
    std::vector<std::string> errors;
};

TEST_F(ShellE2ETest, ASeededPlayerWithoutFlagsRunsThePrologueWithTheServersStamina)
{
    // Nothing is stored under tutorialFlags, which is the case that leads into the prologue.
    start();
    // If the screen does not come, the first recorded alert is printed, as it may tell where the
    // start stopped.
    ASSERT_TRUE(waitForScreen("adv")) << (alerts.alerts.empty() ? "" : alerts.alerts.front().message);
    EXPECT_EQ(requests(data::CmdStartStory::CMD), 1);
    EXPECT_EQ(screen().received(), "ADVScreenParam story_main/story_main_00/story_main_00 return "
                                   "urn:adv:main scenes 0 keys 0 exit disabled");
    ASSERT_TRUE(ui());
    // During the prologue the frame's own panes are hidden and its buttons are off, so the player
    // cannot leave by the footer.
    EXPECT_FALSE(ui()->upperPaneVisible());
    EXPECT_FALSE(ui()->underPaneVisible());
    EXPECT_FALSE(ui()->buttonsEnabled());
    EXPECT_TRUE(Vesk::isInitialDataLoaded);
    // The picture goes to the working directory for viewing; no expectation compares it.
    const auto shot = std::filesystem::current_path() / "shell_prologue.png";
    engine::PngFile::write(shot.string(), gl.renderer->snapshotStage(*stage));

    // The prologue's end goes to the story list, whose footer stays off until the first chapter.
    screen().leave("close");
    ASSERT_TRUE(waitForScreen("story"));
    EXPECT_EQ(frame->currentMarqueePositionId(), 18u);
}

TEST_F(ShellE2ETest, StoredFlagsChooseTheStoryListOrHome)
{
    // Has to be stored before start(), since the flags decide the first screen. The 0th story
    // alone leads to the story list, and both flags together lead to home.
    store->store["tutorialFlags"] = R"({"0thStoryTutorial":true})";
    start();
    ASSERT_TRUE(waitForScreen("story"));
    EXPECT_EQ(screen().received(), "ScreenJumpParam urn:adv:main");
    EXPECT_EQ(frame->currentMarqueePositionId(), 18u);
    EXPECT_FALSE(ui()->buttonsEnabled());
}

TEST_F(ShellE2ETest, BothFlagsOpenHomeWithTheFooterOn)
{
    store->store["tutorialFlags"] = R"({"0thStoryTutorial":true,"1stStoryTutorial":true})";
    start();
    ASSERT_TRUE(waitForScreen("home"));
    EXPECT_TRUE(ui()->buttonsEnabled());
    // The home screen can be up before its data has arrived, so the flag is awaited and not
    // checked once.
    ASSERT_TRUE(waitUntil([] { return Vesk::isInitialDataLoaded; })) << "home fetches its own data";
    EXPECT_EQ(frame->currentMarqueePositionId(), 1u);

    // The footer walks the six destinations, the first one made anew.
    for (const char* destination : {"home", "story", "quest", "gacha", "shop", "closet"}) {
        // For "home", which is already active, the id would not show a change, so the screen
        // objects are compared as well.
        const auto before = frame->screenNavigator().activeScreen();
        // Raises the event the footer buttons stand for, without touching the stage.
        ui()->dispatchEventWith(common::CommonUIFrame::TRIGGERED, false, std::string(destination));
        ASSERT_TRUE(waitForScreen(destination));
        EXPECT_NE(frame->screenNavigator().activeScreen(), before) << destination;
    }
    // Closet was the last stop of the walk, so this is its position.
    EXPECT_EQ(frame->currentMarqueePositionId(), 40u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ShellE2ETest, AStatusMismatchOnTheStoryStartLeadsBackToTheTitle)
{
    // Placed before start(), so that the first story start meets it. The prologue opens after the
    // return to the title, so the fault no longer applies by then.
    ASSERT_EQ(devserver::test::httpGet(server.port(), "/_admin/fault?cmd=90310&reply=990401").status, 200);
    start();
    ASSERT_TRUE(waitUntil([this] {
        // The frame has no network view at first, so a missing one counts as not yet.
        const auto* overlay = frame->networkView()
                                  ? dynamic_cast<common::NetworkView*>(frame->networkView()->view().get())
                                  : nullptr;
        return overlay != nullptr && overlay->isErrorMode();
    }));
    // Kept to show later that the return to the title reuses the same UI object and asks for no
    // new configuration.
    const auto firstUi = ui();
    const auto configName = server.config().fileName('d', true);
    const int configRequests = server.config().requestCount(configName);
    // Input comes in a frame hook, as from the window: what it raises reaches the error handler.
    bool tapped = false;
    const auto tap = loop.addFrameHook([&] {
        // The hook runs on each frame, and the flag limits it to one tap.
        if (!tapped) {
            tapped = true;
            stage->touchAt(1, engine::TouchPhase::Began, {320, 568});
            stage->touchAt(1, engine::TouchPhase::Ended, {320, 568});
        }
    });
    // The first boot was the start itself; the second is the return to the title brought about by
    // the tap.
    ASSERT_TRUE(waitUntil([this] { return bootRequests.size() == 2; }));
    EXPECT_TRUE(bootRequests[1]) << "a return to the title skips the unpacking";
    // The overlay is dropped on the way back, while the UI object is kept and merely hidden.
    EXPECT_EQ(frame->networkView(), nullptr);
    EXPECT_FALSE(ui()->visible());
    EXPECT_FALSE(errors.empty()) << "the test package lacks the title's files: reported, not frozen";
    EXPECT_TRUE(Vesk::isInitialDataLoaded);

    // The hook that taps the title starts the game again, this time without the fault.
    ASSERT_TRUE(waitForScreen("adv")) << "the next end shows the first screen again";
    EXPECT_EQ(server.config().requestCount(configName), configRequests) << "no new configuration request";
    EXPECT_EQ(ui(), firstUi);
    EXPECT_TRUE(ui()->visible());
}

} // namespace
} // namespace vesk
