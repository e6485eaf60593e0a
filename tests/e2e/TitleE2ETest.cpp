// The title, the sign-up steps and the data transfer against the devserver on a free loopback port,
// headless: each simulated device has its own store and device id over the real native socket; the
// screens' animations are fake players that the test taps.

#include "support/PollUntil.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/boot/PopUpDriving.hpp"
#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/StockedAssets.hpp"
#include "vesk/platform/FakePlatformContexts.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/boot/SignUpConfirmDialog.hpp"
#include "vesk/boot/SignUpFlow.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/SimpleTextInputDialog.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/external/StatusDrain.hpp"
#include "vesk/migration/MigrationDialog.hpp"
#include "vesk/migration/MigrationScreen.hpp"
#include "vesk/migration/MigrationCodeDialog.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/platform/PlatformUtil.hpp"

#include "devserver/DevServer.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/text/TextField.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ButtonGroup.hpp"
#include "engine/ui/TextInput.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace vesk {
namespace {

using boot::SignUpFormDialog;
using boot::TitleScreen;
using boot::testing::answer;
using boot::testing::okMessage;
using boot::testing::open;
using boot::testing::playerOf;
using boot::testing::topPopUp;
using Field = SignUpFormDialog::Field;

constexpr const char* UIID_A = "0A0A0001-0000-4000-8000-00000000000A";
constexpr const char* UIID_B = "0B0B0002-0000-4000-8000-00000000000B";

// Every line the client's native side, channel and hub write, across devices.
std::vector<std::string>& logged()
{
    static std::vector<std::string> lines;
    return lines;
}

external::LogSink recording()
{
    return [](const std::string& line) { logged().push_back(line); };
}

// One simulated device: its store, its device id and its own native side, with the hub over it.
struct Device {
    Device(const std::string& uiid, std::map<std::string, std::string> stored,
           const std::filesystem::path& pkg)
        : platform(platform::PlatformUtil::System::Linux, makeContext(uiid, std::move(stored)), {}, drain,
                   recording())
    {
        EXPECT_EQ(bridge.asyncLoaderInit(4), 0);
        Vesk::reset();
        Vesk::install({.bridge = &bridge,
                       .platform = &platform,
                       .loop = &loop,
                       .packageDirectory = pkg,
                       .applicationDirectory = pkg.parent_path(),
                       .osLetter = std::string("d"),
                       .log = recording()});
        Vesk::initialize();
        draining = drain.attach(loop);
    }
    ~Device() { Vesk::reset(); }

    std::unique_ptr<native::IPlatformContext> makeContext(const std::string& uiid,
                                                          std::map<std::string, std::string> stored)
    {
        auto made = std::make_unique<testing::FakePlatformContext>();
        made->uiid = uiid;
        made->store = std::move(stored);
        context = made.get();
        return made;
    }

    external::StatusDrain drain{recording()};
    native::NativeUtilExtension extension{drain.queue(),
                                          {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 2}};
    external::NativeUtil bridge{extension, drain, recording()};
    testing::FakePlatformContext* context = nullptr;
    platform::PlatformUtil platform;
    engine::FrameLoop loop;
    engine::Subscription draining;
};

class TitleE2ETest : public common::testing::ControlTest {
protected:
    TitleE2ETest() : server(serverOptions())
    {
        server.start();
        std::filesystem::create_directories(directory.path() / "pkg");
        std::ofstream(directory.path() / "pkg" / "ConfigUrl")
            << "http://127.0.0.1:" << server.port() << devserver::ConfigService::PREFIX
            << "client-{0}-{1}.cfg\n";
        engine::PopUpManager::install(manager);
        for (const auto* info :
             {&common::Projects::START(), &common::Projects::COMMON_4(), &common::Projects::COMMON6()}) {
            assets->stockProject(info->id);
        }
        TitleScreen::installServices(
            {[this](const std::string& url) {
                 opened.push_back(url);
                 return true;
             },
             [this](const std::string& path, common::NativeFileUtil::TextHandler handler) {
                 reads.push_back(path);
                 handler(path, std::string("第1条 本規約は…"));
             }});
    }
    ~TitleE2ETest() override
    {
        logged().clear();
        stage->removeChildren(true);
        manager->removeAllPopUps(true);
        flow.reset();
        device.reset();
        TitleScreen::installServices({});
        engine::PopUpManager::install(nullptr);
    }

    devserver::DevServerOptions serverOptions()
    {
        std::filesystem::create_directories(directory.path());
        devserver::DevServerOptions options;
        options.dbPath = (directory.path() / "devserver.db").string();
        options.admin = true;
        return options;
    }

    // Switches to a device and loads its configuration from the devserver.
    void use(const std::string& uiid, std::map<std::string, std::string> stored = {})
    {
        stage->removeChildren(true);
        flow.reset();
        device.reset();
        device = std::make_unique<Device>(uiid, std::move(stored), directory.path() / "pkg");
        bool loaded = false;
        const auto complete = Vesk::clientConfig().addEventListener(
            net::ClientConfig::COMPLETE, [&loaded](engine::Event&) { loaded = true; });
        Vesk::clientConfig().loadXML();
        ASSERT_TRUE(waitUntil([&loaded] { return loaded; }));
    }
    bool waitUntil(const std::function<bool()>& condition)
    {
        return testing::pollUntil(condition, [this] {
            device->loop.step();
            juggler.advanceTime(1.0 / 60);
        });
    }
    void showTitle()
    {
        if (title) {
            title->removeFromParent(true);
        }
        events.clear();
        title = std::make_shared<TitleScreen>(assets);
        for (const char* type : {TitleScreen::CLOSE, TitleScreen::ACCEPT}) {
            listeners.add(title->addEventListener(
                type, [this](engine::Event& event) { events.push_back(event.type()); }));
        }
        stage->addChild(title);
        title->validate();
    }
    [[nodiscard]] bool idle() const { return title->state() == TitleScreen::State::Idle; }
    [[nodiscard]] std::map<std::string, std::string>& stored() const { return device->context->store; }

    // From the tap to a registered player whose game start was accepted.
    void signUp(const boot::SignUpData& data)
    {
        showTitle();
        title->tapToStart();
        ASSERT_TRUE(waitUntil([this] { return title->state() != TitleScreen::State::Connecting; }));
        ASSERT_EQ(title->state(), TitleScreen::State::Terms);
        title->textViewer()->agreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
        ASSERT_EQ(events, std::vector<std::string>{"ACCEPT"});
        title->removeFromParent(true);
        title.reset();

        auto boot = std::make_shared<engine::DisplayObjectContainer>();
        stage->addChild(boot);
        flow = std::make_unique<boot::SignUpFlow>(*boot, assets, [this] { ++signedUp; });
        flow->start();
        auto& form = *flow->form();
        open(form);
        form.input(Field::Name)->setText(data.givenName);
        form.input(Field::Nickname)->setText(data.nickname);
        form.input(Field::Month)->setText(std::to_string(data.month));
        form.input(Field::Day)->setText(std::to_string(data.dayOfMonth));
        auto& player = playerOf(form);
        player.tap("popup_ok_btn");
        player.finish();
        ASSERT_NE(flow->confirmation(), nullptr);
        EXPECT_EQ(boot::SignUpConfirmDialog::birthdayText(flow->confirmation()->signUpData()), "2月29日");
        answer(*flow->confirmation(), "popup_yes_btn");
        ASSERT_TRUE(waitUntil([this] { return signedUp > 0; }));
    }

    // Opens "migration" on the signed-up device and issues a code; gives the code page's code.
    std::string issueCode()
    {
        auto screen = std::make_shared<migration::MigrationScreen>();
        auto args = std::make_shared<common::ScreenArgs>();
        args->assets = assets;
        screen->setScreenArgs(args);
        stage->addChild(screen);
        screen->validate();
        screen->firstPage()->issueButton()->dispatchEventWith(engine::Button::TRIGGERED);
        EXPECT_TRUE(waitUntil([&screen] { return screen->codePage() != nullptr; }));
        if (!screen->codePage()) {
            return {};
        }
        const std::string text = screen->codePage()->textField()->text();
        const auto first = text.find('\n') + 1;
        screen->removeFromParent(true);
        return text.substr(first, text.find('\n', first) - first);
    }

    // From the data button to the transfer's message, with the message closed.
    std::string transfer(const std::string& code)
    {
        showTitle();
        dynamic_cast<common::testing::FakeControlPlayer&>(*title->player()).tap(TitleScreen::DATA_PART);
        EXPECT_TRUE(waitUntil([this] { return title->state() != TitleScreen::State::Connecting; }));
        auto* input = topPopUp<common::SimpleTextInputDialog>(*manager);
        if (input == nullptr) {
            ADD_FAILURE() << "no code input";
            return {};
        }
        input->validate();
        EXPECT_EQ(input->input()->maxChars(), 13U);
        input->input()->setText(code);
        input->buttons()->dispatchEventWith(engine::ButtonGroup::TRIGGERED, false,
                                            std::string(common::SimpleTextInputDialog::OK_LABEL));
        EXPECT_TRUE(waitUntil([this] { return topPopUp<common::OkDialog>(*manager) != nullptr; }));
        const std::string message = okMessage(*manager);
        answer(*topPopUp<common::OkDialog>(*manager), "popup_ok_btn");
        return message;
    }

    testing::TempDirectory directory{"vesk-title-e2e"};
    devserver::DevServer server;
    std::unique_ptr<Device> device;
    std::shared_ptr<engine::PopUpManager> manager = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    std::shared_ptr<TitleScreen> title;
    std::unique_ptr<boot::SignUpFlow> flow;
    engine::ListenerGroup listeners;
    std::vector<std::string> events;
    std::vector<std::string> opened;
    std::vector<std::string> reads;
    int signedUp = 0;
};

const boot::SignUpData AI{"アイ", "あいちゃん", 2, 29};

TEST_F(TitleE2ETest, ANewDeviceSignsUpAndComesBackAsAKnownPlayer)
{
    use(UIID_A);
    signUp(AI);
    EXPECT_EQ(reads, std::vector<std::string>{"text/home/acceptable_use_policy.txtz"});
    const auto row = server.players().findByUiid(UIID_A);
    ASSERT_TRUE(row);
    EXPECT_EQ(server.players().count(), 1);
    EXPECT_EQ(row->givenName, "アイ");
    EXPECT_EQ(row->nickname, "あいちゃん");
    EXPECT_EQ(row->birthMonth, 2);
    EXPECT_EQ(row->birthDay, 29);
    const auto login = nlohmann::json::parse(stored().at("loginData"));
    EXPECT_EQ(login["playerId"], row->id);
    EXPECT_EQ(login["givenName"], "アイ");

    // The same device again: the channel's own game start lets it in, with no dialog.
    const auto kept = stored();
    use(UIID_A, kept);
    showTitle();
    title->tapToStart();
    ASSERT_TRUE(waitUntil([this] { return !events.empty() || idle(); }));
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_EQ(manager->popUpCount(), 0U);
    EXPECT_EQ(server.game().requestCount(data::CmdGameStart::CMD), 2);
    EXPECT_EQ(server.players().count(), 1);
}

TEST_F(TitleE2ETest, ACodeIssuedOnOneDeviceMovesThePlayerToAnother)
{
    use(UIID_A, {{"tutorialFlags", R"({"home":true})"},
                 {"setting", R"({"bgmVolume":0.3,"seVolume":0.2,"voiceVolume":0.6})"}});
    signUp(AI);
    const auto playerA = server.players().findByUiid(UIID_A)->id;
    const std::string code = issueCode();
    ASSERT_EQ(code.size(), 12U) << code;

    use(UIID_B, {{"resVersion", "3"}});
    EXPECT_EQ(transfer(code), "引き継ぎ処理に成功しました");
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_FALSE(stored().contains("resVersion"));
    EXPECT_EQ(nlohmann::json::parse(stored().at("loginData"))["playerId"], playerA);
    EXPECT_EQ(nlohmann::json::parse(stored().at("tutorialFlags")), nlohmann::json::parse(R"({"home":true})"));
    EXPECT_DOUBLE_EQ(nlohmann::json::parse(stored().at("setting"))["bgmVolume"].get<double>(), 0.3);
    ASSERT_TRUE(server.players().findByUiid(UIID_B));
    EXPECT_EQ(server.players().findByUiid(UIID_B)->id, playerA);
    EXPECT_FALSE(server.players().findByUiid(UIID_A));

    // A used code is refused, and the device's store stays as it was.
    use("0C0C0003-0000-4000-8000-00000000000C", {{"resVersion", "3"}});
    const auto before = stored();
    EXPECT_EQ(transfer(code), "引き継ぎ処理に失敗しました");
    EXPECT_TRUE(idle());
    EXPECT_EQ(stored(), before);

    // No secret reaches the client's log.
    for (const auto& line : logged()) {
        for (const std::string& secret :
             {code, std::string(UIID_A), std::string(UIID_B), std::string("tutorialFlags")}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(TitleE2ETest, ARefusedGameStartLeadsBackToTheFormAndConfirmingAgainKeepsOnePlayer)
{
    use(UIID_A);
    server.game().withFaults([](devserver::Faults& faults) { faults.refusedGameStarts = 1; });
    showTitle();
    title->tapToStart();
    ASSERT_TRUE(waitUntil([this] { return title->state() == TitleScreen::State::Terms; }));
    title->textViewer()->agreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
    auto boot = std::make_shared<engine::DisplayObjectContainer>();
    stage->addChild(boot);
    flow = std::make_unique<boot::SignUpFlow>(*boot, assets, [this] { ++signedUp; });
    flow->start();
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto& form = *flow->form();
        open(form);
        if (attempt == 0) {
            form.input(Field::Name)->setText(AI.givenName);
            form.input(Field::Nickname)->setText(AI.nickname);
            form.input(Field::Month)->setText("2");
            form.input(Field::Day)->setText("29");
        }
        auto& player = playerOf(form);
        player.tap("popup_ok_btn");
        player.finish();
        answer(*flow->confirmation(), "popup_yes_btn");
        if (attempt == 0) {
            ASSERT_TRUE(waitUntil([this] { return topPopUp<common::OkDialog>(*manager) != nullptr; }));
            EXPECT_EQ(okMessage(*manager), "登録エラーが発生しました");
            answer(*topPopUp<common::OkDialog>(*manager), "popup_ok_btn");
            ASSERT_NE(flow->form(), nullptr);
        }
    }
    ASSERT_TRUE(waitUntil([this] { return signedUp > 0; }));
    EXPECT_EQ(server.game().requestCount(data::CmdPlayerRegister::CMD), 2);
    EXPECT_EQ(server.players().count(), 1);
    EXPECT_EQ(server.players().findByUiid(UIID_A)->givenName, "アイ");
}

} // namespace
} // namespace vesk
