#pragma once
// The world of the title's end-to-end tests: the devserver on a free loopback port with its admin
// switches, simulated devices (each its own store, device id and native side under the hub), the
// screens' animations as fake players that the test taps, and captures of every place a secret
// could surface: the client's log, the devserver's log, the analytics hits and the error reports.

#include "devserver/support/DevClient.hpp"
#include "support/PollUntil.hpp"
#include "support/RecordingHitSender.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/boot/PopUpDriving.hpp"
#include "vesk/boot/TitleFakes.hpp"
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
#include "vesk/metrics/Tracker.hpp"
#include "vesk/migration/MigrationCodeDialog.hpp"
#include "vesk/migration/MigrationDialog.hpp"
#include "vesk/migration/MigrationScreen.hpp"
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

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <mutex>
#include <streambuf>

namespace vesk::e2e {

inline constexpr const char* UIID_A = "0A0A0001-0000-4000-8000-00000000000A";
inline constexpr const char* UIID_B = "0B0B0002-0000-4000-8000-00000000000B";
inline constexpr const char* UIID_C = "0C0C0003-0000-4000-8000-00000000000C";

// Every line the client's native side, channel and hub write, across devices.
inline std::vector<std::string>& logged()
{
    static std::vector<std::string> lines;
    return lines;
}

inline external::LogSink recording()
{
    return [](const std::string& line) { logged().push_back(line); };
}

// Takes over a stream's buffer while it lives and keeps what is written, from any thread.
class CapturedStream final : public std::streambuf {
public:
    explicit CapturedStream(std::ostream& stream) : stream_(stream), previous_(stream.rdbuf(this)) {}
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    ~CapturedStream() override { stream_.rdbuf(previous_); }

    [[nodiscard]] std::string text() const
    {
        const std::lock_guard lock(mutex_);
        return text_;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const std::lock_guard lock(mutex_);
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::ostream& stream_;
    std::streambuf* previous_;
    mutable std::mutex mutex_;
    std::string text_;
};

// One simulated device: its store, its device id and its own native side, with the hub over it.
// Errors that escape a frame become error reports, as start-up's reporters make them.
struct Device {
    Device(const std::string& uiid, std::map<std::string, std::string> stored,
           const std::filesystem::path& pkg, std::vector<std::string>& reports)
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
        loop.setUncaughtErrorHandler([&reports](const std::exception_ptr& error) {
            reports.push_back(metrics::Tracker::makeUncaughtReport(error));
            metrics::Tracker::reportUncaught(error);
        });
    }
    ~Device() { Vesk::reset(); }

    std::unique_ptr<native::IPlatformContext> makeContext(const std::string& uiid,
                                                          std::map<std::string, std::string> stored)
    {
        auto made = std::make_unique<vesk::testing::FakePlatformContext>();
        made->uiid = uiid;
        made->store = std::move(stored);
        context = made.get();
        return made;
    }

    external::StatusDrain drain{recording()};
    native::NativeUtilExtension extension{drain.queue(),
                                          {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 2}};
    external::NativeUtil bridge{extension, drain, recording()};
    vesk::testing::FakePlatformContext* context = nullptr;
    platform::PlatformUtil platform;
    engine::FrameLoop loop;
    engine::Subscription draining;
};

class TitleE2EWorld : public common::testing::ControlTest {
public:
    using Field = boot::SignUpFormDialog::Field;
    using TitleScreen = boot::TitleScreen;

    TitleE2EWorld() : server(std::make_unique<devserver::DevServer>(serverOptions()))
    {
        server->start();
        std::filesystem::create_directories(directory.path() / "pkg");
        std::ofstream(directory.path() / "pkg" / "ConfigUrl")
            << "http://127.0.0.1:" << server->port() << devserver::ConfigService::PREFIX
            << "client-{0}-{1}.cfg\n";
        engine::PopUpManager::install(manager);
        for (const auto* info :
             {&common::Projects::START(), &common::Projects::COMMON_4(), &common::Projects::COMMON6()}) {
            assets->stockProject(info->id);
        }
        TitleScreen::installServices(boot::testing::recordingTitleServices(opened, reads, termsText));
        metrics::Tracker::reset();
        metrics::Tracker::setServices({{}, hits, std::make_shared<vesk::testing::MemoryClientIdStore>(), {}});
        metrics::Tracker::setTrackingId("UA-1-1");
    }
    ~TitleE2EWorld() override
    {
        logged().clear();
        stage->removeChildren(true);
        manager->removeAllPopUps(true);
        flow.reset();
        device.reset();
        server.reset();
        metrics::Tracker::reset();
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

    // The last request of that class as the devserver decoded it; null before the first.
    template <class Request>
    [[nodiscard]] std::shared_ptr<const Request> lastRequest() const
    {
        return std::dynamic_pointer_cast<const Request>(server->game().lastRequest(Request::CMD));
    }

    // Throws one of the devserver's switches through its admin address.
    void admin(const std::string& target) const
    {
        EXPECT_EQ(devserver::test::httpGet(server->port(), target).status, 200) << target;
    }

    // Switches to a device and loads its configuration from the devserver.
    void use(const std::string& uiid, std::map<std::string, std::string> stored = {})
    {
        stage->removeChildren(true);
        flow.reset();
        device.reset();
        device = std::make_unique<Device>(uiid, std::move(stored), directory.path() / "pkg", reports);
        bool loaded = false;
        const auto complete = Vesk::clientConfig().addEventListener(
            net::ClientConfig::COMPLETE, [&loaded](engine::Event&) { loaded = true; });
        Vesk::clientConfig().loadXML();
        ASSERT_TRUE(waitUntil([&loaded] { return loaded; }));
    }
    bool waitUntil(const std::function<bool()>& condition)
    {
        return vesk::testing::pollUntil(condition, [this] {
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
    [[nodiscard]] common::testing::FakeControlPlayer& loopPlayer() const
    {
        return dynamic_cast<common::testing::FakeControlPlayer&>(*title->player());
    }
    // Idle, touchable, undimmed and with the tap-to-start animation running.
    [[nodiscard]] bool usable() const
    {
        return idle() && title->touchable() && !title->black()->visible() && loopPlayer().playing;
    }
    [[nodiscard]] std::map<std::string, std::string>& stored() const { return device->context->store; }
    [[nodiscard]] bool connecting() const { return title->state() == TitleScreen::State::Connecting; }

    // Taps to start and waits for the connection's outcome.
    void tapAndWait()
    {
        title->tapToStart();
        ASSERT_TRUE(waitUntil([this] { return !connecting(); }));
    }

    // The form filled with the data and confirmed; the flow is the boot's sign-up steps.
    void fillAndConfirm(const boot::SignUpData& data)
    {
        auto& form = *flow->form();
        boot::testing::open(form);
        form.input(Field::Name)->setText(data.givenName);
        form.input(Field::Nickname)->setText(data.nickname);
        form.input(Field::Month)->setText(std::to_string(data.month));
        form.input(Field::Day)->setText(std::to_string(data.dayOfMonth));
        auto& player = boot::testing::playerOf(form);
        player.tap("popup_ok_btn");
        player.finish();
        ASSERT_NE(flow->confirmation(), nullptr);
        EXPECT_EQ(boot::SignUpConfirmDialog::birthdayText(flow->confirmation()->signUpData()),
                  std::to_string(data.month) + "月" + std::to_string(data.dayOfMonth) + "日");
        boot::testing::answer(*flow->confirmation(), "popup_yes_btn");
    }

    // The boot's sign-up steps after the title accepted the terms.
    void startSignUpFlow()
    {
        auto boot = std::make_shared<engine::DisplayObjectContainer>();
        stage->addChild(boot);
        flow = std::make_unique<boot::SignUpFlow>(*boot, assets, [this] { ++signedUp; });
        flow->start();
    }

    // From the tap to a registered player whose game start was accepted.
    void signUp(const boot::SignUpData& data)
    {
        showTitle();
        tapAndWait();
        ASSERT_EQ(title->state(), TitleScreen::State::Terms);
        title->textViewer()->agreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
        ASSERT_EQ(events, std::vector<std::string>{"ACCEPT"});
        title->removeFromParent(true);
        title.reset();
        startSignUpFlow();
        fillAndConfirm(data);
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

    // The code input after the data button; null when it does not open.
    common::SimpleTextInputDialog* openCodeInput()
    {
        loopPlayer().tap(TitleScreen::DATA_PART);
        EXPECT_TRUE(waitUntil([this] { return !connecting(); }));
        auto* input = boot::testing::topPopUp<common::SimpleTextInputDialog>(*manager);
        if (input != nullptr) {
            input->validate();
        }
        return input;
    }
    static void enterCode(common::SimpleTextInputDialog& input, const std::string& code)
    {
        input.input()->setText(code);
        input.buttons()->dispatchEventWith(engine::ButtonGroup::TRIGGERED, false,
                                           std::string(common::SimpleTextInputDialog::OK_LABEL));
    }
    // The code entered and confirmed; gives the transfer's message, with the message closed.
    std::string submitCode(common::SimpleTextInputDialog& input, const std::string& code)
    {
        enterCode(input, code);
        EXPECT_TRUE(
            waitUntil([this] { return boot::testing::topPopUp<common::OkDialog>(*manager) != nullptr; }));
        return closeMessage();
    }
    // From the data button of a new title to the transfer's message, with the message closed.
    std::string transfer(const std::string& code)
    {
        showTitle();
        auto* input = openCodeInput();
        if (input == nullptr) {
            ADD_FAILURE() << "no code input";
            return {};
        }
        EXPECT_EQ(input->input()->maxChars(), 13U);
        return submitCode(*input, code);
    }

    // The OK dialog's message, with the dialog closed; "" when none shows.
    std::string closeMessage()
    {
        auto* dialog = boot::testing::topPopUp<common::OkDialog>(*manager);
        if (dialog == nullptr) {
            return {};
        }
        const std::string message = boot::testing::okMessage(*manager);
        boot::testing::answer(*dialog, "popup_ok_btn");
        return message;
    }

    // Every text a secret must never reach: the client's and the devserver's logs, the analytics
    // hits and the error reports.
    [[nodiscard]] std::vector<std::string> exposedTexts() const
    {
        std::vector<std::string> texts = logged();
        texts.push_back(devserverLog.text());
        for (const auto& hit : hits->hits) {
            texts.push_back(hit.url + " " + hit.body);
        }
        texts.insert(texts.end(), reports.begin(), reports.end());
        return texts;
    }
    // Each secret also in lower case and, for device ids, without hyphens.
    void expectNowhere(const std::vector<std::string>& secrets) const
    {
        std::vector<std::string> forms;
        for (const auto& secret : secrets) {
            std::string bare = secret;
            std::erase(bare, '-');
            for (const auto& form : {secret, bare}) {
                std::string lower = form;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                forms.insert(forms.end(), {form, lower});
            }
        }
        for (const auto& text : exposedTexts()) {
            for (const auto& form : forms) {
                EXPECT_EQ(text.find(form), std::string::npos) << form << " in: " << text;
            }
        }
    }

    CapturedStream devserverLog{std::clog};
    vesk::testing::TempDirectory directory{"vesk-title-e2e"};
    std::unique_ptr<devserver::DevServer> server;
    std::vector<std::string> reports;
    std::unique_ptr<Device> device;
    std::shared_ptr<vesk::testing::RecordingHitSender> hits =
        std::make_shared<vesk::testing::RecordingHitSender>();
    std::shared_ptr<engine::PopUpManager> manager = std::make_shared<engine::PopUpManager>(stage, 640, 1136);
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    std::shared_ptr<TitleScreen> title;
    std::unique_ptr<boot::SignUpFlow> flow;
    engine::ListenerGroup listeners;
    std::vector<std::string> events;
    std::vector<std::string> opened;
    std::vector<std::string> reads;
    std::optional<std::string> termsText = std::string("第1条 本規約は…");
    int signedUp = 0;
};

} // namespace vesk::e2e
