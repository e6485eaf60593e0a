/*
 * Runs a BootScreen from the configuration request to the title or the sign-up form against fakes,
 * without a network or a real clock. The fixture installs BootServices that point at its own
 * members, and each test then moves the boot on by hand: it answers the configuration, sends
 * unpacker reports, presses alerts and advances the juggler. After each push the test checks the
 * state and what the fakes recorded. BootServices, the loading layer and the sound manager are
 * shared by the whole process, so the fixture clears them when a test ends.
 */
#include "vesk/boot/BootScreen.hpp"

#include "support/ErrorTexts.hpp"
#include "support/FakeAssets.hpp"
#include "support/RecordingAlerts.hpp"
#include "vesk/net/ClientStack.hpp"
#include "vesk/sspjplayer/xml/FakeProjectLoader.hpp"

#include "vesk/boot/ResourceUnpacker.hpp"
#include "vesk/boot/ResourceUpdatePlan.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"
#include "vesk/boot/TitleScreen.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/utils/SoundManager.hpp"
#include "vesk/loading/LoadingLayer.hpp"
#include "vesk/net/ConfigBody.hpp"
#include "vesk/sspjplayer/xml/SspjLoaderManager.hpp"

#include "engine/app/Application.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Touch.hpp"
#include "engine/display/TouchEvent.hpp"

#include <gtest/gtest.h>

namespace vesk::boot {
namespace {

// Both arguments are inserted as raw XML. An empty first one gives a configuration without an app
// element, which one test needs.
std::string configWith(const std::string& app, const std::string& versions)
{
    return "<config>" + app + "<respack><base>http://127.0.0.1/respack/</base><versions>" + versions +
           "</versions></respack><ws><host>127.0.0.1</host><port>8765</port><path>/game</path><pkey>0aFF10</"
           "pkey>"
           "</ws></config>";
}

// The same version as the fixture's application, so a configuration with it asks for no update.
const std::string APP = "<app version=\"2.0.1\" href=\"\"/>";
// The newest is 7: a stored 7 needs no download, while a boot with no stored version fetches the
// pack of 7.
const std::string VERSIONS = "<version id=\"5\"/><version id=\"6\"/><version id=\"7\"/>";

// Dispatches the event straight on the target, without a stage or hit testing, so the target needs
// no position or size but must not be null.
void touch(const std::shared_ptr<engine::DisplayObject>& target, engine::TouchPhase phase)
{
    auto finger = std::make_shared<engine::Touch>(1);
    finger->setPhase(phase);
    finger->setTarget(target);
    engine::TouchEvent event({finger});
    target->dispatchEvent(event);
}

class BootScreenTest : public ::testing::Test {
protected:
    BootScreenTest()
    {
        stack.writeFile("package/ConfigUrl", "http://127.0.0.1/config_{0}_{1}.dat");
        (void)stack.bridge.asyncLoaderInit(4);
        // Exits are counted instead of ending the test process.
        application.setExitHandler([this] { ++exits; });
        application.setSystemIdleMode(engine::Application::IDLE_MODE_NORMAL);
        // The services hold plain pointers to fixture members, so they must be cleared before
        // those members go.
        BootServices services{&application, &alerts, &juggler, &stack.bridge, &stack.config, "/res",
                              {},           {},      {}};
        services.collectGarbage = [this] { ++collections; };
        // Counts the call and queues nothing, so the asset queue is empty and can end at once.
        services.enqueueHomeAssets = [this](common::IAssets&) { ++homeQueues; };
        BootServices::install(services);
        // The title's project is in the layer already, so the project batch is empty.
        root->addAllProject({{common::Projects::START().id, nullptr}});
    }
    // The destructor body runs before the members are destroyed, so the shared state is let go
    // while the objects it points to still exist.
    ~BootScreenTest() override
    {
        loading::LoadingLayer::shutdown();
        BootServices::clear();
        common::SoundManager::instance().removeAllAssets();
    }

    std::shared_ptr<BootScreen> make(bool skipUnpacking = false)
    {
        // Construction already starts the boot, as the first test sees its request right after
        // this call. The listener is added afterwards, so it hears what is dispatched from then
        // on.
        auto boot = std::make_shared<BootScreen>(root, skipUnpacking);
        ends = boot->addEventListener(BootScreen::END, [this](engine::Event&) { ++ended; });
        return boot;
    }
    // Packs the text as a configuration body and answers the latest load with it, so a boot must
    // have made a request first. Draining at the end lets the caller check the new state at once.
    void answerConfig(const std::string& xml)
    {
        auto& loader = stack.loader();
        native::LoadContent content;
        content.httpStatus = 200;
        const auto body = net::ConfigBody::pack(xml);
        content.data.assign(body.begin(), body.end());
        loader.complete(static_cast<int>(loader.loads.size()) - 1, std::move(content));
        stack.drain.drainPending();
    }
    testing::FakeResunpackContext& unpacker() { return *stack.extension.resunpack; }
    // Sends one unpacker report and drains it, so its effect can be checked on the next line.
    void report(const std::string& code, const std::string& level = "0")
    {
        unpacker().report(code, level);
        stack.drain.drainPending();
    }
    // Reads through image(), which is null once the title shows, so it may be called during the
    // caution and not after it.
    [[nodiscard]] double cautionAlpha(const BootScreen& boot) const { return boot.image()->alpha(); }

    testing::ClientStack stack;
    // Must stay above the application, whose initializer asks for its path.
    testing::TempDirectory directory{"vesk-boot"};
    engine::Application application{{"2.0.1", directory.path(), directory.path()}};
    testing::RecordingAlerts alerts;
    engine::Juggler juggler;
    // Declared before root, whose error callback writes here, so it outlives root on destruction.
    std::vector<std::exception_ptr> loadErrors;
    std::shared_ptr<testing::FakeAssets> root = std::make_shared<testing::FakeAssets>(
        std::make_shared<testing::FakeFiles>(), [this](std::exception_ptr e) { loadErrors.push_back(e); });
    engine::ListenerHandle ends;
    int ended = 0;
    int exits = 0;
    int collections = 0;
    int homeQueues = 0;
};

// The whole route with no stored version. The directory is emptied and a single full pack is
// fetched: of versions 5, 6 and 7 the one start is for 000007.pack.
TEST_F(BootScreenTest, ANewInstallEmptiesFetchesTheFullPackLoadsAndShowsCautionAndTitle)
{
    const auto boot = make();
    EXPECT_EQ(boot->state(), BootScreen::State::Configuration);
    ASSERT_EQ(stack.loader().loads.size(), 1U);
    EXPECT_TRUE(loading::LoadingLayer::shared()->visible());
    answerConfig(configWith(APP, VERSIONS));

    EXPECT_EQ(boot->state(), BootScreen::State::EmptyingResources);
    EXPECT_EQ(unpacker().rmdirs, std::vector<std::string>{"/res"});
    EXPECT_FALSE(loading::LoadingLayer::shared()->visible());
    // Level 0 reports success; another test sends 13 and gets the failure alert.
    unpacker().rmdirsFinished("0");
    stack.drain.drainPending();
    EXPECT_EQ(boot->state(), BootScreen::State::Downloading);
    ASSERT_EQ(alerts.alerts.size(), 1U);
    EXPECT_EQ(alerts.alerts[0].message, ResourceUnpacker::WIFI_MESSAGE);
    alerts.press("続行する");
    ASSERT_EQ(unpacker().starts.size(), 1U);
    EXPECT_EQ(unpacker().starts[0].url, "http://127.0.0.1/respack/000007.pack");
    report("RESUNPACK_FINISHED");
    // The finished report alone does not complete the unpacking. The version is stored and the
    // loading goes on once this delay has passed.
    juggler.advanceTime(ResourceUnpacker::NEXT_PACK_DELAY);
    EXPECT_EQ(stack.config.getResVersion(), 7);
    EXPECT_EQ(collections, 1);
    EXPECT_EQ(homeQueues, 1);

    // The queue and the (empty) project batch end within the call: the caution fades in and out.
    ASSERT_EQ(boot->state(), BootScreen::State::Caution);
    EXPECT_FALSE(loading::LoadingLayer::shared()->visible());
    // Held here so that its parent can still be checked after the boot has dropped it.
    const auto caution = boot->image();
    EXPECT_DOUBLE_EQ(cautionAlpha(*boot), 0);
    // Two seconds of fade-in, one second of hold, then two seconds of fade-out, five in all.
    juggler.advanceTime(2);
    EXPECT_DOUBLE_EQ(cautionAlpha(*boot), 1);
    juggler.advanceTime(1);
    EXPECT_DOUBLE_EQ(cautionAlpha(*boot), 1);
    juggler.advanceTime(1.999);
    // One millisecond of the two-second fade-out is left. A linear fade would stand at 0.001 / 2 =
    // 0.0005, inside the tolerance.
    EXPECT_NEAR(cautionAlpha(*boot), 0, 1e-3);
    juggler.advanceTime(0.001);
    // The two steps before add up to the two seconds of the fade-out. This one gives the juggler
    // another pass without moving the time on, and the title is expected after it.
    juggler.advanceTime(0);
    EXPECT_EQ(boot->state(), BootScreen::State::Title);
    EXPECT_EQ(caution->parent(), nullptr);
    EXPECT_TRUE(boot->hasBackground());
    // The background outlives the caution by this delay, so it still stands behind the title when
    // that first appears.
    juggler.advanceTime(BootScreen::BACKGROUND_REMOVAL_DELAY);
    EXPECT_FALSE(boot->hasBackground());

    // A known player is in.
    boot->title()->dispatchEventWith(TitleScreen::CLOSE);
    // Closing the title ends the boot, which disposes itself and takes its project and caution
    // picture out of the shared root. The test's own pointer keeps the object alive for these
    // checks.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(boot->disposed());
    EXPECT_EQ(boot->numChildren(), 0U);
    EXPECT_EQ(root->getProject(common::Projects::START().id), nullptr);
    EXPECT_FALSE(root->hasAssetName(BootScreen::BOOT_CAUTION));
    EXPECT_EQ(exits, 0);
}

TEST_F(BootScreenTest, ATouchInTheFadeInShowsTheTitleAtOnceAndTheSecondBootFetchesNothing)
{
    // The stored number equals the newest listed one, so nothing is emptied or fetched and the
    // Wi-Fi question is not asked.
    stack.config.setResVersion(7);
    const auto boot = make();
    answerConfig(configWith(APP, VERSIONS));
    EXPECT_TRUE(unpacker().rmdirs.empty());
    EXPECT_TRUE(unpacker().starts.empty());
    EXPECT_TRUE(alerts.alerts.empty());
    ASSERT_EQ(boot->state(), BootScreen::State::Caution);
    // A quarter of the way into the two-second fade-in.
    juggler.advanceTime(0.5);
    touch(boot->image(), engine::TouchPhase::Began);
    EXPECT_EQ(boot->state(), BootScreen::State::Title);
    EXPECT_EQ(boot->image(), nullptr);
    // The cancelled fades show no second title.
    juggler.advanceTime(5);
    EXPECT_EQ(boot->state(), BootScreen::State::Title);
}

// Accepting the terms leads to the form, while closing the title, as in the first test, ends the
// boot. Hence no end is counted here.
TEST_F(BootScreenTest, ANewPlayerAcceptingTheTermsGoesThroughTheSignUp)
{
    const auto boot = make(true);
    touch(boot->image(), engine::TouchPhase::Began);
    boot->title()->dispatchEventWith(TitleScreen::ACCEPT);
    EXPECT_EQ(boot->state(), BootScreen::State::SignUp);
    EXPECT_EQ(boot->title(), nullptr);
    // The form stands over the menu background, as the boot's own child.
    ASSERT_EQ(boot->numChildren(), 2U);
    EXPECT_NE(dynamic_cast<SignUpFormDialog*>(boot->childAt(1).get()), nullptr);
    EXPECT_EQ(ended, 0);
}

TEST_F(BootScreenTest, SkippingUnpackingStartsAtTheCautionWithoutConfigurationOrLoadingLayer)
{
    const auto boot = make(true);
    EXPECT_EQ(boot->state(), BootScreen::State::Caution);
    EXPECT_TRUE(stack.loader().loads.empty());
    // isInit() is asked first, so shared() is not called on a layer that was not set up.
    EXPECT_FALSE(loading::LoadingLayer::isInit() && loading::LoadingLayer::shared()->visible());
    EXPECT_EQ(homeQueues, 0);
}

// The application is 2.0.1. A higher number, a lower one and a missing version attribute all count
// as different. The last case has an http address and is treated like no address at all: it gets
// the other message, and OK exits.
TEST_F(BootScreenTest, AnAppVersionThatDiffersAsksForTheUpdate)
{
    struct Case {
        std::string app;
        std::string message;
        std::string opened;
        int exits;
    };
    const Case cases[] = {
        {"<app version=\"2.0.2\" href=\"https://example.test/update\"/>",
         BootScreen::MESSAGE_UPDATE_WITH_ADDRESS, "https://example.test/update", 0},
        {"<app href=\"https://example.test/update\"/>", BootScreen::MESSAGE_UPDATE_WITH_ADDRESS,
         "https://example.test/update", 0},
        {"<app version=\"1.0\"/>", BootScreen::MESSAGE_UPDATE_WITHOUT_ADDRESS, "", 1},
        {"<app version=\"1.0\" href=\"http://example.test/update\"/>",
         BootScreen::MESSAGE_UPDATE_WITHOUT_ADDRESS, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app);
        // The alerts are counted per case, so those of the case before must go.
        alerts.alerts.clear();
        const auto boot = make();
        answerConfig(configWith(c.app, VERSIONS));
        EXPECT_EQ(boot->state(), BootScreen::State::UpdateRequired);
        ASSERT_EQ(alerts.alerts.size(), 1U);
        EXPECT_EQ(alerts.alerts[0].title, "Warning");
        EXPECT_EQ(alerts.alerts[0].message, c.message);
        alerts.press("OK");
        // The application exits once: the cases that exit come last.
        EXPECT_EQ(exits > 0, c.exits > 0);
        EXPECT_TRUE(unpacker().rmdirs.empty());
        boot->dispose();
    }
}

TEST_F(BootScreenTest, WithoutAnAppElementThereIsNoCheck)
{
    // Version 7 is already stored, so the boot reaches the caution without unpacking.
    stack.config.setResVersion(7);
    const auto boot = make();
    answerConfig(configWith("", VERSIONS));
    EXPECT_EQ(boot->state(), BootScreen::State::Caution);
}

TEST_F(BootScreenTest, ABadConfigurationOrAFailedEmptyingEndsInTheErrorAlert)
{
    struct Case {
        std::string versions;
        // Set for the case that gets as far as the emptying; the other two fail while the version
        // list is read.
        std::optional<std::pair<std::string, std::string>> rmdirs;
        std::string message;
    };
    const Case cases[] = {
        {"", std::nullopt, ResourceUpdatePlan::MESSAGE_NO_VERSIONS},
        {"<version id=\"x\"/>", std::nullopt, ResourceUpdatePlan::MESSAGE_BAD_VERSION},
        {VERSIONS, std::pair<std::string, std::string>{"RMDIRS_FINISHED", "13"},
         "ディレクトリ削除に失敗しました。\n\nエラーコード: RMDIRS_FINISHED 13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        alerts.alerts.clear();
        // Version 3 is older than the oldest listed one, 5, so the third case starts with an
        // emptying. The number is set again for each case.
        stack.config.setResVersion(3);
        const auto boot = make();
        answerConfig(configWith(APP, c.versions));
        if (c.rmdirs) {
            unpacker().rmdirsFinished(c.rmdirs->second);
            stack.drain.drainPending();
            // A failed emptying keeps the stored number.
            EXPECT_EQ(stack.config.getResVersion(), 3);
        }
        ASSERT_EQ(alerts.alerts.size(), 1U);
        EXPECT_EQ(alerts.alerts[0].title, "Error");
        EXPECT_EQ(alerts.alerts[0].message, c.message);
        EXPECT_TRUE(unpacker().starts.empty());
        alerts.press("終了する");
        // The count stays at 1 through all three cases, since the exit handler runs once for the
        // application they share.
        EXPECT_EQ(exits, 1);
        boot->dispose();
    }
}

// The stored 3 is cleared as soon as the directory is empty, before the Wi-Fi question is
// answered. A boot broken off during the download then finds no version, instead of a 3 that the
// emptied directory no longer matches.
TEST_F(BootScreenTest, EmptyingClearsTheStoredVersionBeforeTheDownload)
{
    stack.config.setResVersion(3);
    const auto boot = make();
    answerConfig(configWith(APP, VERSIONS));
    unpacker().rmdirsFinished("0");
    stack.drain.drainPending();
    EXPECT_EQ(stack.config.getResVersion(), -1);
    boot->dispose();
}

TEST_F(BootScreenTest, AFailedProjectLoadReachesTheErrorHandlerWithTheFailedNames)
{
    std::vector<std::shared_ptr<testing::FakeProjectLoader>> loaders;
    // Starts from a copy of the installed services, so that this one callback is added and the
    // fixture's others stay.
    auto services = BootServices::get();
    services.enqueueHomeSspjs = [&loaders] {
        auto manager = std::make_unique<sspjplayer::SspjLoaderManager>();
        for (const char* id : {"X", "Y"}) {
            // The test shares each loader with the manager, so that it can make the loader fail
            // later.
            loaders.push_back(std::make_shared<testing::FakeProjectLoader>(id));
            manager->addLoader(loaders.back());
        }
        return manager;
    };
    BootServices::install(services);
    std::vector<std::string> reported;
    const auto reporting = application.addUncaughtErrorHandler(testing::collectErrorTexts(reported));
    stack.config.setResVersion(7);
    const auto boot = make();
    answerConfig(configWith(APP, VERSIONS));
    // The loaders exist only after the boot has called the callback, and the indexing below
    // depends on it.
    ASSERT_EQ(loaders.size(), 2U);
    loaders[0]->fail("X");
    // One report with both names is expected, so the failure of X alone must not be reported
    // before Y has ended too.
    loaders[1]->fail("Y");
    EXPECT_EQ(reported, std::vector<std::string>{".sspjロード失敗: X, Y"});
    EXPECT_EQ(boot->state(), BootScreen::State::LoadingAssets) << "no caution after a failure";
    EXPECT_FALSE(loading::LoadingLayer::shared()->visible());
    boot->dispose();
}

} // namespace
} // namespace vesk::boot
