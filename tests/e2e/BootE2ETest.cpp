// A new player's first start, headless, against the devserver with the content tool's packs: the
// logo overlay, the configuration, the emptying of the resource directory, the Wi-Fi warning, the
// download, the home-level queue and projects, the caution and the title, on the virtual clock;
// then a second start on the same data folder, and the configuration switches of the devserver.

#include "native/support/TempTree.hpp"
#include "support/ErrorTexts.hpp"
#include "support/PollUntil.hpp"
#include "support/RecordingAlerts.hpp"
#include "support/RecordingHitSender.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/Client.hpp"
#include "vesk/Startup.hpp"
#include "vesk/Vesk.hpp"
#include "vesk/boot/BootScreen.hpp"
#include "vesk/boot/BootServices.hpp"
#include "vesk/boot/ResourceUnpacker.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/boot/native2d/LoadingDialog.hpp"
#include "vesk/common/display/CommonAssets.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/metrics/Tracker.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/platform/PlatformUtil.hpp"
#include "vesk/utils/AssetUtil.hpp"

#include "content/build/BuildCommand.hpp"
#include "content/packs/PackCommand.hpp"
#include "devserver/DevServer.hpp"
#include "devserver/game/StarterPlayer.hpp"
#include "devserver/support/DevClient.hpp"
#include "engine/app/Application.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/UrlOpener.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/PngFile.hpp"
#include "engine/display/Renderer.hpp"
#include "engine/display/Stage.hpp"
#include "engine/overlay/OverlayObject.hpp"
#include "engine/overlay/OverlayView.hpp"
#include "engine/sound/RecordingBackend.hpp"
#include "engine/ui/PopUpManager.hpp"
#include "engine/ui/ProgressBar.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"
#include "native/platformutil/LinuxPlatformContext.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// later, where the text is used.
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs one of the content tool's commands; throws with its messages when it fails.
template <typename Command>
void runTool(Command command, std::vector<std::string> args)
{
    // The pointers lead into the strings of args, which is why args is taken by value and must not
    // be resized while the command runs. No null pointer follows the last one; the command sees
    // the vector's length.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream errors;
    // An empty optional counts as a failure just like a nonzero code, so a command that returned
    // no code cannot pass for a success.
    if (const std::optional<int> code = command(argv, errors); !code || *code != 0) {
        throw std::runtime_error(args[0] + " failed: " + errors.str());
    }
}

// The content tool's packaged tree, resource trees and packs, built once per run of the tests.
class BuiltContent {
public:
    // The order matters: the pack command reads the res folder that the build command has just
    // written. When either throws, the constructor fails, and the static in built() is tried again
    // at its next call.
    BuiltContent()
    {
        const fs::path content = fs::path(VESK_SOURCE_DIR) / "content";
        runTool(content::runBuildCommand, {"build", content.string(), app().string()});
        // The pack command takes two streams, so the lambda fits it to runTool's two arguments.
        // Both are the same stream, which puts its normal output into the failure text too.
        runTool([](std::span<char* const> argv,
                   std::ostream& errors) { return content::runPackCommand(argv, errors, errors); },
                {"pack", packs().string(), (app() / "res").string()});
    }
    [[nodiscard]] fs::path app() const { return dir_ / "app"; }
    [[nodiscard]] fs::path packs() const { return dir_ / "packs"; }
    [[nodiscard]] fs::path latestTree() const
    {
        // The names are compared as numbers, since as text "9" would come after "10". A folder
        // whose name does not start with a number makes stoi throw, and with no folders at all the
        // result is res/0.
        int latest = 0;
        for (const auto& entry : fs::directory_iterator(app() / "res")) {
            if (entry.is_directory()) {
                latest = std::max(latest, std::stoi(entry.path().filename().string()));
            }
        }
        return app() / "res" / std::to_string(latest);
    }

private:
    testing::TempDirectory dir_{"vesk-boot-content"};
};

// The tree is built at the first call and shared by the tests until the process ends. It is not
// read-only: each ClientRun rewrites the ConfigUrl file in it.
const BuiltContent& built()
{
    static const BuiltContent content;
    return content;
}

external::LogSink quiet()
{
    return [](const std::string&) {};
}

// One start of the client as main() wires it, on a data folder that outlives it; the sockets and
// the unpacker run in real time, and the test may step the juggler on its own.
struct ClientRun {
    // options() runs while the members are still being initialized and hands out bridge, drain,
    // alerts, audio and hits, so these must stay declared above client.
    ClientRun(const fs::path& data, std::uint16_t port)
        : client(options(data, port)), juggler(client.juggler())
    {
        client.loop().step();
        client.invoke();
    }
    // A copy would leave the client with pointers to, and callbacks on, the members of the first
    // object.
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    Client::Options options(const fs::path& data, std::uint16_t port)
    {
        // The port differs from server to server, so the address is written anew for each run,
        // before the client is constructed. The stream is a temporary, so the file is flushed and
        // closed at the end of this statement.
        std::ofstream(built().app() / "pkg" / "ConfigUrl")
            << "http://127.0.0.1:" << port << devserver::ConfigService::PREFIX << "client-{0}-{1}.cfg\n";
        Client::Options made;
        made.window = {.width = 640, .height = 1136, .headless = true};
        made.application = {.version = "1.0.0", .dataDirectory = data, .applicationDirectory = built().app()};
        made.bridge = &bridge;
        made.drain = &drain;
        made.alerts = &alerts;
        made.sound = audio;
        made.trackingId = "UA-BOOT-1";
        made.hitSender = hits;
        made.clientIdStore = std::make_shared<testing::MemoryClientIdStore>();
        made.log = quiet();
        made.uncaughtErrors = testing::collectErrorTexts(errors);
        // Leaving the application is only counted here, which lets the test go on and check how
        // often it was asked for.
        made.onExit = [this] { ++exits; };
        made.collectGarbage = [this] { ++collections; };
        return made;
    }

    // Steps frames (the first hook drains the native reports) until the condition holds; the
    // sockets and the unpacker run in real time, so the wait is bounded by a deadline.
    bool waitUntil(const std::function<bool()>& condition)
    {
        return testing::pollUntil(condition, [this] { client.loop().step(); });
    }
    // Null both before the screen exists and after it is gone; the first test takes null after the
    // title's tap as the sign that the boot is over. The pointer does not own the screen.
    [[nodiscard]] boot::BootScreen* boot() const
    {
        const auto frame = startup->outerFrame();
        return frame ? dynamic_cast<boot::BootScreen*>(frame->bootScreen().get()) : nullptr;
    }
    bool waitForState(boot::BootScreen::State state)
    {
        return waitUntil([this, state] { return boot() != nullptr && boot()->state() == state; });
    }
    [[nodiscard]] bool hasAlert(const std::string& message) const
    {
        // The alert must still be open: an earlier one with the same message that has been closed
        // does not count.
        return std::any_of(alerts.alerts.begin(), alerts.alerts.end(),
                           [&message](const auto& alert) { return alert.message == message && alert.open; });
    }
    [[nodiscard]] int titleVoicePlays() const
    {
        // Counts over the whole log of this run, so a check for 1 also proves that no second play
        // came later. The names are searched as parts of the logged sound, not compared whole.
        return static_cast<int>(
            std::count_if(audio->log().begin(), audio->log().end(), [](const auto& entry) {
                return entry.kind == engine::RecordingBackend::Kind::Play &&
                       (entry.sound.find(boot::BootScreen::TITLE_VOICE) != std::string::npos ||
                        entry.sound.find("v_t_ch0") != std::string::npos);
            }));
    }
    [[nodiscard]] bool timingSent(const std::string& variable) const
    {
        // In a hit, t is its type, utc the timing category and utv the timing variable.
        return std::any_of(hits->hits.begin(), hits->hits.end(), [&variable](const auto& hit) {
            return hit.get("t") == "timing" && hit.get("utc") == "boot" && hit.get("utv") == variable;
        });
    }
    void shoot(const std::string& name) const
    {
        // The picture goes to the working directory for people to look at; no check compares it.
        engine::PngFile::write(fs::current_path() / name, client.renderer().snapshotStage(*stage));
    }

    // The order of declaration is a rule from here to client: the extension needs the drain's
    // queue, the bridge needs both, and the client uses them all. Destruction runs in reverse, so
    // the client goes before what it points to.
    external::StatusDrain drain{quiet()};
    native::NativeUtilExtension extension{drain.queue(),
                                          {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 2}};
    external::NativeUtil bridge{extension, drain, quiet()};
    testing::RecordingAlerts alerts;
    std::shared_ptr<testing::RecordingHitSender> hits = std::make_shared<testing::RecordingHitSender>();
    std::shared_ptr<engine::RecordingBackend> audio = std::make_shared<engine::RecordingBackend>();
    std::vector<std::string> errors;
    int exits = 0;
    int collections = 0;
    Client client;
    engine::Juggler& juggler;
    engine::Application& application = client.application();
    const std::shared_ptr<engine::Stage> stage = client.stage();
    Startup* const startup = &client.startup();
};

class BootE2ETest : public ::testing::Test {
protected:
    BootE2ETest() { server.start(); }

    // Called from the initializer of server, so it may use only members declared above that one,
    // such as directory. The folder is created first because the database file is to lie in it.
    devserver::DevServerOptions serverOptions()
    {
        fs::create_directories(directory.path());
        devserver::DevServerOptions options;
        options.dbPath = (directory.path() / "devserver.db").string();
        options.seedJson = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/players.json");
        options.gameDataJson = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
        options.configXml = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/client-config.xml");
        options.respackDir = built().packs().string();
        return options;
    }
    [[nodiscard]] int packRequests() { return server.packs().requestCount(latestPack()); }
    [[nodiscard]] std::string latestPack() const
    {
        // Pads the tree's number with zeros to six digits: "12" gets four, giving
        // /respack/000012.pack. The min keeps the unsigned subtraction from wrapping when the name
        // is longer than six characters.
        const auto tree = built().latestTree().filename().string();
        return "/respack/" + std::string(6 - std::min<std::size_t>(6, tree.size()), '0') + tree + ".pack";
    }

    // The directory is declared before the server so that it outlives it, as the server's database
    // lies inside.
    testing::TempDirectory directory{"vesk-boot-e2e"};
    fs::path data = directory.path() / "data";
    const BuiltContent& content = built();
    devserver::DevServer server{serverOptions()};
};

TEST_F(BootE2ETest, AFreshInstallGoesFromTheLogoThroughTheDownloadToTheTitleAndTheSecondStartFetchesNothing)
{
    // A device the devserver knows, so that the title's tap goes in without signing up.
    const engine::Application host({.dataDirectory = data});
    host.createDirectories();
    constexpr const char* uiid = "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3";
    // The file must be there before the client starts, and must hold the same id as the player
    // created on the server in the next statement.
    std::ofstream(host.applicationStorageDirectory() / native::LinuxPlatformContext::kUiidFileName) << uiid;
    server.players().create(devserver::starterPlayer(uiid, 0));
    {
        // The inner scope destroys the first client before the second one starts on the same
        // folder.
        ClientRun run(data, server.port());
        ASSERT_TRUE(run.startup->loadingDialog());
        EXPECT_TRUE(run.startup->loadingDialog()->logo()) << "the packaged logo is decoded";
        run.shoot("boot_logo.png");

        // The queue behind the logo, the configuration, the emptying, then the Wi-Fi warning.
        ASSERT_TRUE(run.waitUntil([&run] { return run.hasAlert(boot::ResourceUnpacker::WIFI_MESSAGE); }))
            << (run.errors.empty() ? "" : run.errors.front());
        // The state is already Downloading while the pack has not been requested: the download
        // waits for the answer to the warning.
        EXPECT_EQ(run.boot()->state(), boot::BootScreen::State::Downloading);
        EXPECT_EQ(packRequests(), 0);
        const auto size = fs::file_size(built().packs() / fs::path(latestPack()).filename());
        // Set before the button is pressed, since the press lets the request go out. The limit is
        // a third of the pack's size, so that the half-way point can be caught whatever the size;
        // the max keeps it from becoming 0 for a tiny pack.
        server.packs().setFault(latestPack(), {.throttle = std::max<std::uint64_t>(size / 3, 1)});
        run.alerts.press("続行する");

        const auto* unpacker = [&run]() -> const boot::ResourceUnpacker* {
            for (std::size_t i = 0; run.boot() != nullptr && i < run.boot()->numChildren(); ++i) {
                if (const auto* view =
                        dynamic_cast<const boot::ResourceUnpacker*>(run.boot()->childAt(i).get())) {
                    return view;
                }
            }
            return nullptr;
        }();
        ASSERT_NE(unpacker, nullptr);
        // Frames sample the bar at moments the test does not choose, so a range is accepted: with
        // a maximum of 100, a value from 40 to 60.
        if (run.waitUntil([unpacker] {
                const auto& bar = unpacker->progressBar();
                return bar.value() >= 0.4F * bar.maximum() && bar.value() <= 0.6F * bar.maximum();
            })) {
            run.shoot("boot_download_half.png");
        }

        ASSERT_TRUE(run.waitForState(boot::BootScreen::State::Caution))
            << (run.errors.empty() ? "" : run.errors.front());
        EXPECT_EQ(packRequests(), 1);
        EXPECT_EQ(run.collections, 1);
        // Compares the unpacked folder with the tree the pack was made from, so a lost, extra or
        // altered file fails here.
        EXPECT_EQ(testing::readTree(utils::AssetUtil::resDir()), testing::readTree(built().latestTree()));
        EXPECT_EQ(Vesk::clientConfig().getResVersion(), std::stoi(built().latestTree().filename().string()));

        // The caution on the virtual clock: the frames stop, the juggler moves by hand.
        auto* boot = run.boot();
        // A missing image gives -1, which fails the checks near 0 as well as those near 1.
        const auto alpha = [boot] { return boot->image() ? boot->image()->alpha() : -1.0F; };
        EXPECT_NEAR(alpha(), 0, 0.02);
        // At 2 s the fade-in is complete, and at 3 s the image is still fully shown.
        run.juggler.advanceTime(2);
        EXPECT_NEAR(alpha(), 1, 0.02);
        run.shoot("boot_caution.png");
        run.juggler.advanceTime(1);
        EXPECT_NEAR(alpha(), 1, 0.02);
        // 2 + 1 + 1.98 makes 4.98 s, the very end of the fade-out; the 0.05 s after it passes 5 s
        // and brings the title.
        run.juggler.advanceTime(1.98);
        EXPECT_NEAR(alpha(), 0, 0.02);
        run.juggler.advanceTime(0.05);
        ASSERT_EQ(boot->state(), boot::BootScreen::State::Title);
        EXPECT_EQ(run.titleVoicePlays(), 1) << "the title voice plays once";
        EXPECT_TRUE(boot->hasBackground());
        run.juggler.advanceTime(boot::BootScreen::BACKGROUND_REMOVAL_DELAY);
        EXPECT_FALSE(boot->hasBackground());

        // The title's tap starts the game; after "end" the root layer holds the home level only.
        const auto root = run.startup->assets();
        // Lists which of these fixed names the root layer still holds, in this order, so the
        // result can be compared with a plain vector. An asset outside the list goes unnoticed.
        const auto held = [&root] {
            std::vector<std::string> names;
            for (const char* name : {common::CommonAssets::COMMON_BACKGROUND1, boot::TitleScreen::TITLE_IMAGE,
                                     boot::BootScreen::TITLE_BGM, boot::BootScreen::TITLE_VOICE,
                                     boot::BootScreen::BOOT_CAUTION}) {
                if (root->hasAssetName(name)) {
                    names.emplace_back(name);
                }
            }
            for (const auto* project : {&common::Projects::COMMON_UI(), &common::Projects::START()}) {
                if (root->getProject(project->id)) {
                    names.push_back(project->id);
                }
            }
            return names;
        };
        boot->title()->tapToStart();
        ASSERT_TRUE(run.waitUntil([&run] { return run.boot() == nullptr; }))
            << (run.alerts.alerts.empty() ? "" : run.alerts.alerts.back().message);
        EXPECT_EQ(held(), (std::vector<std::string>{common::CommonAssets::COMMON_BACKGROUND1,
                                                    common::Projects::COMMON_UI().id}));
        EXPECT_TRUE(run.timingSent("unpack"));
        EXPECT_TRUE(run.timingSent("assets"));
        EXPECT_TRUE(Vesk::loginData() && !Vesk::loginData()->isEmpty());
        EXPECT_EQ(run.exits, 0);
    }

    // The second start on the same folder: no pack, no warning; a touch in the fade-in skips.
    ClientRun again(data, server.port());
    ASSERT_TRUE(again.waitForState(boot::BootScreen::State::Caution))
        << (again.errors.empty() ? "" : again.errors.front());
    // The same server has counted since the first start, so 1 means that this start asked for no
    // pack.
    EXPECT_EQ(packRequests(), 1);
    EXPECT_TRUE(again.alerts.alerts.empty());
    // Half a second lies within the fade-in, and the touch is at the middle of the 640 by 1136
    // stage.
    again.juggler.advanceTime(0.5);
    again.stage->touchAt(1, engine::TouchPhase::Began, {320, 568});
    EXPECT_EQ(again.boot()->state(), boot::BootScreen::State::Title);
    // Longer than the whole caution, to show that the skipped animation does not reach its end
    // later and play the voice again.
    again.juggler.advanceTime(5);
    EXPECT_EQ(again.titleVoicePlays(), 1);
}

TEST_F(BootE2ETest, TheDevserversSwitchesStopTheBootAtTheUpdateOrTheErrorAlert)
{
    const std::string name = server.config().fileName('d', true);
    struct Case {
        std::string label;
        std::function<void()> setUp;
        std::string title;
        // In the "no app" case this holds the expected message instead of a button, as the loop
        // moves on before pressing anything.
        std::string button;
        bool opensUrl;
        int exits;
    };
    // The lambdas only run inside the loop, after the reset, not while the table is built.
    const std::vector<Case> cases = {
        {"differ, https", [&] { server.config().setSwitches("differ", "https", "all"); }, "Warning", "OK",
         true, 0},
        {"differ, no href", [&] { server.config().setSwitches("differ", "none", "all"); }, "Warning", "OK",
         false, 1},
        {"differ, http", [&] { server.config().setSwitches("differ", "http", "all"); }, "Warning", "OK",
         false, 1},
        {"ioError", [&] { server.config().setStatus(name, 500); }, "Error", "終了する", false, 1},
        {"fatalError", [&] { server.config().tamper(name); }, "Error", "終了する", false, 1},
        {"no app", [&] { server.config().setSwitches("missing", "https", "all"); }, "Warning",
         boot::ResourceUnpacker::WIFI_MESSAGE, false, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.label);
        // The cases share one server, so the switches and faults of the case before must be
        // cleared first.
        server.config().reset();
        c.setUp();
        // Each case has its own folder, switch0, switch1 and so on, which makes every run a first
        // start.
        ClientRun run(directory.path() / ("switch" + std::to_string(i)), server.port());
        ASSERT_TRUE(run.waitUntil([&run] { return !run.alerts.alerts.empty(); }));
        const auto& alert = run.alerts.alerts.front();
        EXPECT_EQ(alert.title, c.title);
        if (c.label == "no app") {
            EXPECT_EQ(alert.message, c.button) << "no check: the download asks first";
            continue;
        }
        run.alerts.press(c.button, 0);
        // The cast to a reference throws if the application has another kind of opener, so the
        // check cannot pass by mistake.
        const auto& opened = dynamic_cast<engine::RecordingUrlOpener&>(run.application.urlOpener()).opened();
        EXPECT_EQ(opened.size(), c.opensUrl ? 1U : 0U);
        if (c.opensUrl) {
            // With start position 0, rfind can match only at the beginning, so this is a prefix
            // test.
            EXPECT_EQ(opened.front().rfind("https://", 0), 0U);
            EXPECT_EQ(run.boot()->state(), boot::BootScreen::State::UpdateRequired)
                << "the boot goes no further";
        }
        EXPECT_EQ(run.exits, c.exits);
        // Two ways out are told apart: "differ, no href" exits once with code 0, while "ioError"
        // exits once with EXIT_FAILURE.
        EXPECT_EQ(run.application.exitCode(), c.exits > 0 && c.title == "Error" ? EXIT_FAILURE : 0);
        // The count runs across the cases, so it also shows that no earlier case fetched the pack.
        EXPECT_EQ(packRequests(), 0);
    }
}

} // namespace
} // namespace vesk
