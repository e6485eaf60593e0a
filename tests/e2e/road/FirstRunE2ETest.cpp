// A player's road from a fresh install: the sample content built and packed by the content tool,
// the devserver on a loopback port with its database in the data folder, the client headless in
// this process. The player taps through the logo, the download's notice, the caution, the title,
// the terms and the sign-up form into the first screen; a second start on the same folder
// downloads nothing and is let in as a known device.
// The faults: the devserver gone after the boot, a pack cut mid-body, a client stopped during
// the unpack.

#include "e2e/PackContent.hpp"
#include "e2e/road/HeadlessClient.hpp"
#include "support/TempDirectory.hpp"

#include "content/build/ContentBuilder.hpp"
#include "devserver/DevServer.hpp"
#include "devserver/game/Faults.hpp"
#include "native/platformutil/KeyValueStore.hpp"
#include "native/platformutil/LinuxPlatformContext.hpp"
#include "vesk/OuterFrame.hpp"
#include "vesk/boot/SignUpConfirmDialog.hpp"
#include "vesk/boot/SignUpFlow.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/TextInput.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using State = boot::BootScreen::State;
using Field = boot::SignUpFormDialog::Field;

constexpr float CENTRE_X = 320;
constexpr float CENTRE_Y = 568;
// A fresh player's tutorial flags choose the prologue.
constexpr const char* FIRST_SCREEN = "adv";
constexpr const char* GIVEN_NAME = "アイ";
constexpr const char* NICKNAME = "あいちゃん";
constexpr const char* WIFI_NOTICE_BUTTON = "続行する";
constexpr const char* RETRY_BUTTON = "再度実行する";

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample content and its packs, built once per process as scripts/run builds them.
class SampleContent {
public:
    SampleContent()
    {
        const fs::path source = fs::path(VESK_SOURCE_DIR) / "content";
        content::ContentBuilder().write(source, app());
        e2e::packContent(packs(), app() / "res");
    }

    [[nodiscard]] fs::path app() const { return dir_ / "app"; }
    [[nodiscard]] fs::path packs() const { return dir_ / "respack"; }

private:
    testing::TempDirectory dir_{"vesk-road-content"};
};

const SampleContent& sampleContent()
{
    static const SampleContent content;
    return content;
}

class FirstRunE2ETest : public ::testing::Test {
protected:
    FirstRunE2ETest()
    {
        fs::create_directories(data());
        startServer(0);
    }

    void startServer(std::uint16_t port)
    {
        devserver::DevServerOptions options;
        options.port = port;
        options.dbPath = (data() / "devserver.db").string();
        options.gameDataJson = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/game_data.json");
        options.configXml = readFile(fs::path(VESK_SOURCE_DIR) / "content/devserver/client-config.xml");
        options.respackDir = sampleContent().packs().string();
        server_ = std::make_unique<devserver::DevServer>(std::move(options));
        server_->start();
        std::ofstream(sampleContent().app() / "pkg" / "ConfigUrl")
            << "http://127.0.0.1:" << server_->port() << "/config/client-{0}-{1}.cfg\n";
    }
    void stopServer()
    {
        server_->stop();
        server_.reset();
    }
    [[nodiscard]] devserver::DevServer& server() { return *server_; }

    [[nodiscard]] fs::path data() const { return dir_.path(); }
    [[nodiscard]] std::unique_ptr<e2e::HeadlessClient> startClient() const
    {
        return std::make_unique<e2e::HeadlessClient>(sampleContent().app(), data() / "client");
    }

    [[nodiscard]] std::uint32_t latestVersion() { return server().packs().versions().back().id; }
    [[nodiscard]] std::string fullPackPath()
    {
        char name[32];
        std::snprintf(name, sizeof name, "/respack/%06u.pack", latestVersion());
        return name;
    }
    [[nodiscard]] int packRequests()
    {
        int count = 0;
        for (const auto& version : server().packs().versions()) {
            char name[32];
            std::snprintf(name, sizeof name, "/respack/%06u.", version.id);
            count += server().packs().requestCount(std::string(name) + "pack") +
                     server().packs().requestCount(std::string(name) + "diff");
        }
        return count;
    }

    static std::optional<std::string> stored(const e2e::HeadlessClient& client, const std::string& key)
    {
        return native::KeyValueStore(
                   (client.storageDirectory() / native::LinuxPlatformContext::kStoreFileName).string())
            .get(key);
    }
    // Staging directories that an unpack leaves beside the resource directory.
    static std::vector<fs::path> staging(const e2e::HeadlessClient& client)
    {
        const fs::path res = client.resourceDirectory();
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(res.parent_path())) {
            if (entry.path().filename().string().starts_with("." + res.filename().string() + ".resunpack-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
    static std::size_t resourceFiles(const e2e::HeadlessClient& client)
    {
        const fs::path res = client.resourceDirectory();
        if (!fs::exists(res)) {
            return 0;
        }
        return static_cast<std::size_t>(
            std::count_if(fs::recursive_directory_iterator(res), {},
                          [](const auto& entry) { return entry.is_regular_file(); }));
    }

    static std::string why(const e2e::HeadlessClient& client)
    {
        std::string text;
        for (const auto& alert : client.alerts().alerts) {
            text += "alert: " + alert.message + "\n";
        }
        for (const auto& error : client.errors()) {
            text += "error: " + error + "\n";
        }
        return text;
    }
    static bool alertOpen(const e2e::HeadlessClient& client, const std::string& button)
    {
        const auto& alerts = client.alerts().alerts;
        return !alerts.empty() && alerts.back().open && alerts.back().labels() == std::vector{button};
    }
    static long alertsBesidesTheNotice(const e2e::HeadlessClient& client)
    {
        const auto& alerts = client.alerts().alerts;
        return std::count_if(alerts.begin(), alerts.end(), [](const auto& alert) {
            return alert.labels() != std::vector<std::string>{WIFI_NOTICE_BUTTON};
        });
    }
    // Steps until the goal holds, going on past the download's Wi-Fi notice as a player does.
    static bool playUntil(e2e::HeadlessClient& client, const std::function<bool()>& goal)
    {
        while (client.waitUntil([&] { return goal() || alertOpen(client, WIFI_NOTICE_BUTTON); })) {
            if (goal()) {
                return true;
            }
            client.alerts().press(WIFI_NOTICE_BUTTON);
        }
        return false;
    }
    // The player waits through the logo and the download, then taps the caution away.
    static bool reachTitle(e2e::HeadlessClient& client)
    {
        const auto titleShown = [&] { return client.bootState() == State::Title && client.boot()->title(); };
        if (!playUntil(client, [&] {
                return titleShown() || (client.bootState() == State::Caution && client.boot()->image());
            })) {
            return false;
        }
        if (!titleShown()) {
            client.tap(CENTRE_X, CENTRE_Y);
        }
        return client.waitUntil(titleShown);
    }
    [[nodiscard]] static std::shared_ptr<boot::TitleScreen> title(const e2e::HeadlessClient& client)
    {
        return client.boot() != nullptr ? client.boot()->title() : nullptr;
    }
    // Taps the named part every few frames until the condition holds: a part may show before its
    // control takes taps.
    static bool tapUntil(e2e::HeadlessClient& client, const std::string& part,
                         const std::function<bool()>& done)
    {
        int frames = 0;
        return client.waitUntil([&] {
            if (done()) {
                return true;
            }
            if (frames++ % 10 == 0) {
                (void)client.tapObject(part);
            }
            return false;
        });
    }
    // A new player agrees to the terms, types the sign-up form (saved as a picture once filled)
    // and confirms it.
    static bool signUp(e2e::HeadlessClient& client)
    {
        const auto agree = [&]() -> engine::DisplayObject* {
            const auto shown = title(client);
            return shown && shown->state() == boot::TitleScreen::State::Terms && shown->textViewer()
                       ? shown->textViewer()->agreeButton().get()
                       : nullptr;
        };
        if (!client.waitUntil([&] { return agree() != nullptr; })) {
            ADD_FAILURE() << "no terms";
            return false;
        }
        // The viewer takes taps once its opening has played.
        int frames = 0;
        boot::SignUpFormDialog* form = nullptr;
        if (!client.waitUntil([&] {
                if (auto* button = agree(); button != nullptr && frames++ % 10 == 0) {
                    client.tapOn(*button);
                }
                const auto* steps = client.boot() != nullptr ? client.boot()->signUp() : nullptr;
                form = steps != nullptr ? steps->form().get() : nullptr;
                return form != nullptr && form->input(Field::Day) != nullptr;
            })) {
            ADD_FAILURE() << "no sign-up form";
            return false;
        }
        const std::pair<Field, std::string> typed[] = {
            {Field::Name, GIVEN_NAME}, {Field::Nickname, NICKNAME}, {Field::Month, "2"}, {Field::Day, "29"}};
        for (const auto& [field, text] : typed) {
            client.tapOn(*form->input(field));
            client.type(text);
            if (!client.waitUntil([&] { return form->input(field)->text() == text; })) {
                ADD_FAILURE() << "typing \"" << text << "\" did not reach its field";
                return false;
            }
        }
        client.saveSnapshot(shot("form"));
        const auto confirmation = [&] {
            const auto* steps = client.boot() != nullptr ? client.boot()->signUp() : nullptr;
            return steps != nullptr && steps->confirmation() != nullptr;
        };
        if (!tapUntil(client, "popup_ok_btn", confirmation)) {
            ADD_FAILURE() << "no confirmation";
            return false;
        }
        return tapUntil(client, "popup_yes_btn", [&] { return !confirmation(); });
    }
    // The player taps the title, signs up when the title asks for it, and goes on until the goal
    // (the first screen settled) holds. Tells whether the player signed up.
    static std::optional<bool> tapIntoTheGame(e2e::HeadlessClient& client,
                                              const std::function<bool()>& goal = {})
    {
        const auto reached = goal ? goal : [&] { return client.settledScreenId() == FIRST_SCREEN; };
        const auto terms = [&] {
            const auto shown = title(client);
            return shown && shown->state() == boot::TitleScreen::State::Terms;
        };
        client.tap(CENTRE_X, CENTRE_Y);
        if (!client.waitUntil([&] { return reached() || terms(); })) {
            return std::nullopt;
        }
        if (reached()) {
            return false;
        }
        if (!signUp(client) || !client.waitUntil(reached)) {
            return std::nullopt;
        }
        return true;
    }
    static fs::path shot(const std::string& name)
    {
        return fs::current_path() / ("first_run_" + name + ".png");
    }

    testing::TempDirectory dir_{"vesk-first-run"};
    std::unique_ptr<devserver::DevServer> server_;
};

TEST_F(FirstRunE2ETest, AFreshInstallReachesTheFirstScreenAndTheSecondStartDownloadsNothing)
{
    std::string uiid;
    {
        auto client = startClient();
        ASSERT_TRUE(reachTitle(*client)) << why(*client);
        EXPECT_TRUE(client->bootStatesSeen().contains(State::Downloading));
        EXPECT_TRUE(client->bootStatesSeen().contains(State::Caution));
        client->saveSnapshot(shot("title"));
        ASSERT_EQ(tapIntoTheGame(*client), true) << why(*client) << "a new device signs up";
        client->saveSnapshot(shot("first_screen"));
        EXPECT_EQ(alertsBesidesTheNotice(*client), 0) << why(*client);
        EXPECT_EQ(server().game().requestCount(data::CmdStartStory::CMD), 1);

        EXPECT_EQ(stored(*client, "resVersion"), std::to_string(latestVersion()));
        const auto login = stored(*client, "loginData");
        ASSERT_TRUE(login);
        uiid = readFile(client->storageDirectory() / native::LinuxPlatformContext::kUiidFileName);
        uiid.erase(uiid.find_last_not_of(" \n") + 1);
        const auto player = server().players().findByUiid(uiid);
        ASSERT_TRUE(player) << "the devserver bound the device to the new player";
        const auto json = nlohmann::json::parse(*login);
        EXPECT_EQ(json.value("playerId", 0.0), static_cast<double>(player->id)) << *login;
        EXPECT_EQ(json.value("givenName", ""), GIVEN_NAME) << *login;
        EXPECT_EQ(
            std::tuple(player->givenName, player->nickname, player->birthMonth, player->birthDay),
            std::tuple(std::string(GIVEN_NAME), std::string(NICKNAME), std::int64_t{2}, std::int64_t{29}));
    }
    EXPECT_EQ(packRequests(), 1) << "one full pack for a fresh install";
    EXPECT_EQ(server().players().count(), 1);

    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_FALSE(client->bootStatesSeen().contains(State::Downloading));
    ASSERT_EQ(tapIntoTheGame(*client), false) << why(*client) << "the known device goes in without a sign-up";
    EXPECT_EQ(packRequests(), 1) << "nothing downloaded on the second start";
    EXPECT_EQ(server().players().count(), 1) << "the handshake knew the device";
    EXPECT_EQ(readFile(client->storageDirectory() / native::LinuxPlatformContext::kUiidFileName), uiid);
    EXPECT_EQ(alertsBesidesTheNotice(*client), 0) << why(*client);
}

TEST_F(FirstRunE2ETest, TheDevserverGoneAfterTheBootShowsTheNetworkErrorAndTheFlowGoesOnOnceItIsBack)
{
    auto client = startClient();
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    // The first screen's request stays unanswered, then the devserver goes.
    server().game().withFaults([](devserver::Faults& faults) { faults.drops[data::CmdStartStory::CMD] = 1; });
    ASSERT_TRUE(tapIntoTheGame(*client, [&] {
        return server().game().requestCount(data::CmdStartStory::CMD) == 1;
    })) << why(*client);
    const auto port = server().port();
    stopServer();
    ASSERT_TRUE(client->waitUntil([&] { return client->networkErrorShown(); })) << why(*client);

    client->tap(CENTRE_X, CENTRE_Y);
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_EQ(client->frame()->networkView(), nullptr);

    startServer(port);
    ASSERT_EQ(tapIntoTheGame(*client), false) << why(*client) << "the signed-up device is not asked again";
    EXPECT_EQ(alertsBesidesTheNotice(*client), 0) << why(*client);
}

TEST_F(FirstRunE2ETest, APackCutMidBodyIsRetriedAndLeavesNoHalfWrittenResources)
{
    const auto size = fs::file_size(sampleContent().packs() / fs::path(fullPackPath()).filename());
    server().packs().setFault(fullPackPath(), {.cutAfter = size / 2, .count = 1});
    auto client = startClient();
    ASSERT_TRUE(playUntil(*client, [&] { return alertOpen(*client, RETRY_BUTTON); })) << why(*client);
    EXPECT_EQ(resourceFiles(*client), 0u);
    EXPECT_TRUE(staging(*client).empty());
    EXPECT_EQ(stored(*client, "resVersion").value_or("-1"), "-1") << "no version on disk";

    client->alerts().press(RETRY_BUTTON);
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_EQ(server().packs().requestCount(fullPackPath()), 2);
    EXPECT_EQ(stored(*client, "resVersion"), std::to_string(latestVersion()));
    EXPECT_GT(resourceFiles(*client), 0u);
}

TEST_F(FirstRunE2ETest, AClientStoppedDuringTheUnpackRecoversOnTheNextStart)
{
    const auto size = fs::file_size(sampleContent().packs() / fs::path(fullPackPath()).filename());
    // Slow enough that the client is stopped with the pack half read.
    server().packs().setFault(fullPackPath(), {.throttle = std::max<std::uint64_t>(size / 4, 1), .count = 1});
    fs::path leftover;
    {
        auto client = startClient();
        // The request has reached the devserver and the unpack has begun.
        ASSERT_TRUE(playUntil(*client, [&] {
            return server().packs().requestCount(fullPackPath()) == 1 && !staging(*client).empty();
        })) << why(*client);
        // What a kill leaves: the staging directory of the unfinished pack, no version stored.
        leftover = client->resourceDirectory();
        leftover = leftover.parent_path() / ("." + leftover.filename().string() + ".resunpack-killed");
    }
    fs::create_directories(leftover / "ui");
    std::ofstream(leftover / "ui" / "half.jpg") << "half";

    auto client = startClient();
    EXPECT_EQ(stored(*client, "resVersion").value_or("-1"), "-1")
        << "the version names what is on disk: none";
    ASSERT_TRUE(reachTitle(*client)) << why(*client);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(staging(*client).empty());
    EXPECT_EQ(stored(*client, "resVersion"), std::to_string(latestVersion()));
    EXPECT_EQ(server().packs().requestCount(fullPackPath()), 2);
}

} // namespace
} // namespace vesk
