// The client's network stack against the devserver on a free loopback port: the configuration
// download, the handshake and game start, replies through the default handlers, and the faults
// the devserver's admin injects.

#include "vesk/net/FakeHub.hpp"
#include "vesk/platform/FakePlatformContexts.hpp"
#include "support/PollUntil.hpp"
#include "support/TempDirectory.hpp"

#include "vesk/data/Messages.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/platform/PlatformUtil.hpp"

#include "vesk/common/display/FakeControlPlayer.hpp"
#include "vesk/common/display/NetworkView.hpp"
#include "vesk/common/display/SspjBasedControl.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"

#include "devserver/DevServer.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/display/Juggler.hpp"
#include "engine/display/Stage.hpp"
#include "engine/display/text/TextField.hpp"
#include "native/nativeutil/NativeUtilExtension.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace vesk {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// The first two ids are in the seed and the third is not. The fixture's device uses the first
// unless a derived fixture passes another.
constexpr const char* SEEDED_UIID = "5E5E0001-0000-4000-8000-000000000001";
constexpr const char* OTHER_UIID = "5E5E0002-0000-4000-8000-000000000002";
constexpr const char* FRESH_UIID = "0123ABCD-0000-4000-8000-00000000000F";

// The two players differ in id, name and stamina alone, so a test can tell by "Mirei" or by
// stamina 18 whose data came back. Each has two characters, the size later expected of the
// formation.
std::string seedJson()
{
    const auto player = [](const char* uiid, const char* name, int stamina) {
        return std::string("{\"uiid\":\"") + uiid + "\",\"platform\":1,\"name\":\"" + name +
               "\",\"givenName\":\"" + name +
               "\",\"rank\":4,\"jewels\":120,\"golds\":5400,\"stamina\":" + std::to_string(stamina) +
               ",\"maxStamina\":24,\"characters\":[{\"characterId\":1,\"name\":\"Kei\",\"level\":5,"
               "\"costumeId\":1001},{\"characterId\":2,\"name\":\"Renji\",\"level\":3}]}";
    };
    return "{\"players\":[" + player(SEEDED_UIID, "Mirei", 18) + "," + player(OTHER_UIID, "Tsugumi", 10) +
           "]}";
}

// The devserver and one client stack over the real native extension.
class NetworkE2ETest : public ::testing::Test {
protected:
    // Members are built in declaration order, whatever the order of this list, so serverOptions()
    // and makePlatform() may touch only members declared ahead of the one they help to build. The
    // client's clock is fixed at 7.0, which is the time a stored login must carry.
    explicit NetworkE2ETest(std::size_t maxQueuedFrames = 64, const char* uiid = SEEDED_UIID)
        : server(serverOptions()),
          extension(drain.queue(), {.connectTimeoutSeconds = 5, .lowSpeedTimeSeconds = 2},
                    {.maxQueuedFrames = maxQueuedFrames}),
          platform(platform::PlatformUtil::System::Linux, makePlatform(uiid), {}, drain, quiet()),
          config({bridge, platform, hub, directory.path(), directory.path(), std::string("d"), quiet()}),
          client({bridge, config, hub, serverEvent, loop, net::WsClient::STALL_TIMEOUT_SECONDS,
                  [] { return 7.0; }, quiet()})
    {
        // The port is known once the server has started, so the ConfigUrl file is written after
        // this call.
        server.start();
        writeConfigUrl(server.port());
        EXPECT_EQ(bridge.asyncLoaderInit(4), 0);
        for (const char* type :
             {net::ClientConfig::COMPLETE, net::ClientConfig::IO_ERROR, net::ClientConfig::FATAL_ERROR}) {
            // Each outcome becomes one line: the bare event type such as "complete", or the type,
            // a space and the message when the event carries one.
            handles.push_back(config.addEventListener(type, [this](engine::Event& event) {
                const auto* data = event.dataAs<net::ClientConfigMessage>();
                configOutcomes.push_back(event.type() + (data ? " " + data->message : std::string()));
            }));
        }
        for (const char* type : {net::WsClient::INITIALIZED, net::WsClient::ERROR,
                                 net::WsClient::DISCONNECTED, net::WsClient::RECONNECTED}) {
            // Events without a message payload are recorded by type alone, as "INITIALIZED". With
            // one, the command number follows, as in "ERROR:999001", and a null message gives
            // "ERROR:null". Null messages go into errors too, so its size counts both kinds.
            handles.push_back(client.addEventListener(type, [this](engine::Event& event) {
                std::string line = event.type();
                if (const auto* error = event.dataAs<std::shared_ptr<data::Message>>()) {
                    errors.push_back(*error);
                    line += ":" + (*error ? std::to_string((*error)->cmd()) : std::string("null"));
                }
                channel.push_back(line);
            }));
        }
    }

    // Called while server is being constructed. It reads nothing but directory, which is declared
    // earlier, and creates it on disk before the database path inside it is used.
    devserver::DevServerOptions serverOptions()
    {
        std::filesystem::create_directories(directory.path());
        devserver::DevServerOptions options;
        options.dbPath = (directory.path() / "devserver.db").string();
        options.seedJson = seedJson();
        options.configXml =
            "<config><app version=\"2.0.1\" href=\"\"/><respack><base/><versions/></respack></config>";
        options.admin = true;
        return options;
    }
    // Ownership goes to the caller; store keeps a plain pointer so that tests can still reach the
    // fake.
    std::unique_ptr<native::IPlatformContext> makePlatform(const char* uiid)
    {
        auto context = std::make_unique<testing::FakePlatformContext>();
        context->uiid = uiid;
        store = context.get();
        return context;
    }
    // Opening the stream truncates the file, so a second call replaces the address for the next
    // load. The {0} and {1} are written as they stand, for the client to fill in.
    void writeConfigUrl(std::uint16_t port)
    {
        std::ofstream(directory.path() / "ConfigUrl")
            << "http://127.0.0.1:" << port << devserver::ConfigService::PREFIX << "client-{0}-{1}.cfg\n";
    }
    static external::LogSink quiet()
    {
        return [](const std::string&) {};
    }

    // Drains reports until the condition holds; the sockets run in real time, so the wait is bounded
    // by a deadline. The frame clock does not move.
    bool waitUntil(const std::function<bool()>& condition)
    {
        return testing::pollUntil(condition, [this] { drain.drainPending(); });
    }
    // Searches all lines recorded so far, so one that came earlier satisfies the wait at once.
    // open() therefore empties channel after the start-up.
    bool waitFor(const std::string& line)
    {
        return waitUntil([&] { return std::find(channel.begin(), channel.end(), line) != channel.end(); });
    }
    // Waits for one more outcome of whatever kind, so failures end the wait as well and the caller
    // has to check which one it got.
    void loadConfig()
    {
        const auto before = configOutcomes.size();
        config.loadXML();
        ASSERT_TRUE(waitUntil([&] { return configOutcomes.size() > before; }));
    }
    // The configuration has to be complete before initialize(), because it supplies the port and
    // key for the connection. A failed ASSERT in these helpers leaves the helper alone, and the
    // calling test goes on.
    void open()
    {
        loadConfig();
        ASSERT_EQ(configOutcomes.back(), "complete");
        client.initialize();
        ASSERT_TRUE(waitFor("INITIALIZED"));
        channel.clear();
    }
    // These handlers receive the replies whose request had no callback and pass them to
    // serverEvent, which updates the hub. Tests that need that path call this after open().
    void useDefaultHandlers()
    {
        client.addCommandHandler(
            data::CmdGetPlayerInfoResp::CMD, [this](const std::shared_ptr<data::Message>& r) {
                serverEvent.onCmdGetPlayerInfoResp(std::dynamic_pointer_cast<data::CmdGetPlayerInfoResp>(r));
            });
        client.addCommandHandler(
            data::CmdGetUserStatusResp::CMD, [this](const std::shared_ptr<data::Message>& r) {
                serverEvent.onCmdGetUserStatusResp(std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(r));
            });
    }
    // The letter has to be the one given to config in the constructor, or the name would not be
    // the file the client asks for. The versioned name is requested first and the other is the
    // fallback.
    std::string configName(bool versioned) { return server.config().fileName('d', versioned); }

    // Declared first and so destroyed last: the server's database and the client's files live in
    // it.
    testing::TempDirectory directory{"vesk-e2e"};
    devserver::DevServer server;
    // Has to precede extension and bridge, since the constructor passes drain.queue() to the one
    // and drain to the other.
    external::StatusDrain drain{quiet()};
    native::NativeUtilExtension extension;
    external::NativeUtil bridge{extension, drain, quiet()};
    // Must stay ahead of platform. makePlatform() sets this pointer while platform is being built,
    // and a later declaration would run the nullptr initializer afterwards and wipe it.
    testing::FakePlatformContext* store = nullptr;
    platform::PlatformUtil platform;
    testing::FakeHub hub;
    net::ClientConfig config;
    net::ServerEvent serverEvent{hub};
    engine::FrameLoop loop;
    net::WsClient client;
    // Declared after config and client, so the handles are destroyed before the objects they
    // listen to.
    std::vector<engine::ListenerHandle> handles;
    Lines configOutcomes;
    Lines channel;
    std::vector<std::shared_ptr<data::Message>> errors;
};

TEST_F(NetworkE2ETest, TheConfigurationIsCachedWithItsTagAndThenAnswered304)
{
    // The first load downloads the document and caches it with its tag.
    loadConfig();
    EXPECT_EQ(configOutcomes, (Lines{"complete"}));
    EXPECT_EQ(hub.cacheWrites, 1);
    ASSERT_TRUE(hub.cache.etag);
    EXPECT_EQ(config.wsConfig().port, server.port());
    EXPECT_EQ(config.wsConfig().pkey, server.key());

    // The second load sends the cached tag back. The 304 completes it from the cache, so the write
    // count stays at 1.
    loadConfig();
    EXPECT_EQ(configOutcomes, (Lines{"complete", "complete"}));
    EXPECT_EQ(server.config().lastIfNoneMatch(), *hub.cache.etag);
    EXPECT_EQ(hub.cacheWrites, 1);
}

TEST_F(NetworkE2ETest, ATamperedConfigurationIsFatalAndLeavesTheCache)
{
    // Just the versioned file is altered. Bad data ends the load there: a fallback to the intact
    // unversioned file would have given "complete".
    server.config().tamper(configName(true));
    loadConfig();
    EXPECT_EQ(configOutcomes, (Lines{std::string("fatalError ") + net::ClientConfig::MESSAGE_BAD_DATA}));
    EXPECT_EQ(hub.cacheWrites, 0);
}

TEST_F(NetworkE2ETest, A404FallsBackOnceAndOtherStatusesAndAClosedPortGiveTheirMessages)
{
    // With the versioned name missing, the load still completes through the unversioned one.
    server.config().setStatus(configName(true), 404);
    loadConfig();
    EXPECT_EQ(configOutcomes, (Lines{"complete"}));

    // Now both names answer 404, so the fallback fails as well and the status is reported.
    server.config().setStatus(configName(false), 404);
    configOutcomes.clear();
    loadConfig();
    EXPECT_EQ(configOutcomes,
              (Lines{"ioError ダウンロードエラーが発生しました。\n\nHTTPステータスコード: 404"}));
    // Two loads have run and each asked for both names once, hence 2 and 2: the fallback is not
    // repeated within a load.
    EXPECT_EQ(server.config().requestCount(configName(true)), 2);
    EXPECT_EQ(server.config().requestCount(configName(false)), 2);

    // A 503 does not fall back. The unversioned file still answers 404 here, so the 503 in the
    // message shows that the load stopped at the first reply.
    server.config().setStatus(configName(true), 503);
    configOutcomes.clear();
    loadConfig();
    EXPECT_EQ(configOutcomes, (Lines{"ioError "
                                     "ダウンロードエラーが発生しました。\n時間を置いて再度お試しください。\n"
                                     "\nHTTPステータスコード: 503"}));

    // Nothing listens on loopback port 1.
    writeConfigUrl(1);
    configOutcomes.clear();
    loadConfig();
    ASSERT_EQ(configOutcomes.size(), 1u);
    EXPECT_NE(configOutcomes[0].find("ioError ダウンロード中にネットワークエラー"), std::string::npos);
    EXPECT_NE(configOutcomes[0].find("エラーコード: 1 7"), std::string::npos);
}

TEST_F(NetworkE2ETest, ASeededDeviceStartsTheGameAndStoresItsLoginDataBeforeInitialized)
{
    loadConfig();
    Lines order;
    // Copies the hub's events at the moment INITIALIZED fires, which proves the order: a login
    // stored later would be missing from the copy.
    handles.push_back(client.addEventListener(net::WsClient::INITIALIZED, [&](engine::Event&) {
        order.insert(order.end(), hub.events.begin(), hub.events.end());
        order.emplace_back("INITIALIZED");
    }));
    // Drops what the hub recorded during the configuration load, so that "login" is the sole event
    // expected.
    hub.events.clear();
    client.initialize();
    ASSERT_TRUE(waitFor("INITIALIZED"));
    // A device without a player gets "0", so any other result here stands for a known one.
    EXPECT_NE(client.handshakeResult(), "0");
    EXPECT_EQ(order, (Lines{"login", "INITIALIZED"}));
    ASSERT_EQ(hub.logins.size(), 1u);
    EXPECT_EQ(hub.logins[0].name, "Mirei");
    EXPECT_EQ(hub.logins[0].now, 7.0);
}

TEST_F(NetworkE2ETest, AGameStartWithAnotherDevicesIdIsRefused)
{
    open();
    // The connection was opened under SEEDED_UIID, while this request names the other seeded
    // player. That id exists on the server, so the refusal is about the device and not about an
    // unknown player.
    data::CmdGameStart start;
    start.platform = 1;
    start.uiid = OTHER_UIID;
    std::shared_ptr<data::CmdGameStartResp> reply;
    client.sendCommand(start, data::CmdGameStart::CMD, [&](const std::shared_ptr<data::Message>& r) {
        reply = std::dynamic_pointer_cast<data::CmdGameStartResp>(r);
    });
    // reply stays null if the answer has another type, so this wait also checks that a game start
    // response came back.
    ASSERT_TRUE(waitUntil([&] { return reply != nullptr; }));
    EXPECT_NE(reply->status, 0u);
}

TEST_F(NetworkE2ETest, RepliesWithoutCallbacksReachTheServerEventsAndReloadsUpdateTheHub)
{
    open();
    useDefaultHandlers();
    hub.events.clear();
    // Sent without a callback, so the reply goes through the default handlers. This one reply
    // gives the hub both a profile and a status.
    client.sendCommand(data::CmdGetPlayerInfo{}, data::CmdGetPlayerInfo::CMD);
    ASSERT_TRUE(waitUntil([&] { return !hub.profiles.empty(); }));
    EXPECT_EQ(hub.profiles[0].givenName, "Mirei");
    ASSERT_EQ(hub.statuses.size(), 1u);
    EXPECT_EQ(hub.statuses[0].stamina, 18u);

    // The counts are cumulative: this reload brings the second status, and the level-up reload
    // below brings the first formation and the second profile.
    client.reloadUserStatus();
    ASSERT_TRUE(waitUntil([&] { return hub.statuses.size() == 2; }));
    client.reloadLevelUpResult();
    ASSERT_TRUE(waitUntil([&] { return hub.formations.size() == 1 && hub.profiles.size() == 2; }));
    ASSERT_TRUE(hub.formations[0].characterList);
    EXPECT_EQ(hub.formations[0].characterList->size(), 2u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(NetworkE2ETest, MaintenanceRaisesErrorOrReachesACallbackOnError)
{
    open();
    // The pair holds the command to answer with and how many times to do so. The 2 covers the two
    // requests of this test.
    server.game().withFaults([](devserver::Faults& faults) {
        faults.errorReplies[data::CmdGetUserStatus::CMD] = {data::CmdServerMaintenance::CMD, 2};
    });
    // Without the last argument, an error reply raises ERROR and skips the callback, which is why
    // the callback fails the test.
    client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, [](const auto&) { FAIL(); });
    ASSERT_TRUE(waitFor("ERROR:999001"));
    ASSERT_NE(std::dynamic_pointer_cast<data::CmdServerMaintenance>(errors.at(0)), nullptr);

    // With true as the last argument the callback receives the error reply itself, and no further
    // ERROR is raised: errors stays at 1.
    std::shared_ptr<data::Message> reply;
    client.sendCommand(
        data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, [&](const auto& r) { reply = r; }, true);
    ASSERT_TRUE(waitUntil([&] { return reply != nullptr; }));
    EXPECT_EQ(reply->cmd(), data::CmdServerMaintenance::CMD);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(NetworkE2ETest, AReplyDelayedPastTheStallTimeoutGivesOneErrorOnTheDrivenClock)
{
    open();
    // The delay runs in real time on the server, while the stall timeout counts the frames of
    // loop, so the two clocks are independent.
    server.game().withFaults(
        [](devserver::Faults& faults) { faults.delays[data::CmdGetUserStatus::CMD] = 3000ms; });
    std::shared_ptr<data::Message> reply;
    client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD,
                       [&](const auto& r) { reply = r; });
    // Runs 31 seconds' worth of frames at once, enough to pass the stall timeout; at 60 frames a
    // second that would be 1860 frames. Reports are drained in waitUntil and not here, so the late
    // reply cannot arrive in between.
    loop.runFrames(static_cast<std::uint64_t>(31 * loop.frameRate()));
    EXPECT_EQ(channel, (Lines{"ERROR:null"}));
    // The reply that comes after the stall still reaches its callback, and it adds no second
    // error.
    ASSERT_TRUE(waitUntil([&] { return reply != nullptr; }));
    EXPECT_EQ(channel, (Lines{"ERROR:null"}));
}

TEST_F(NetworkE2ETest, AServerCloseDisconnectsAndTheNextSendsReconnectOnce)
{
    open();
    // The delay keeps the request unanswered, so that it is still outstanding when the sockets
    // close.
    server.game().withFaults(
        [](devserver::Faults& faults) { faults.delays[data::CmdGetUserStatus::CMD] = 2000ms; });
    client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD);
    server.server().closeAllSockets();
    ASSERT_TRUE(waitFor("DISCONNECTED"));
    // The disconnect is reported first, then one error without a message for the lost request,
    // which also leaves the waiting count.
    EXPECT_EQ(channel, (Lines{"DISCONNECTED", "ERROR:null"}));
    EXPECT_EQ(client.numWaitingResponses(), 0);

    server.game().withFaults([](devserver::Faults& faults) { faults.delays.clear(); });
    channel.clear();
    std::vector<int> replies;
    // The connection is down when these are sent. They have to wait for one shared reconnection
    // and then be answered in the order of sending, so RECONNECTED appears once and not three
    // times. The index is captured by value because each callback runs after the loop has ended.
    for (int i = 0; i < 3; ++i) {
        client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD,
                           [&replies, i](const auto&) { replies.push_back(i); });
    }
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::count(channel.begin(), channel.end(), "RECONNECTED"), 1);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(NetworkE2ETest, AWrongKeyGivesAFailedHandshake)
{
    // The first load fills the cache with the real document and its tag, which the next load will
    // send.
    loadConfig();
    // The cached copy under the server's tag, with another key, is what a 304 puts in use.
    auto document = std::make_shared<pugi::xml_document>();
    // reset() copies the tree, so the key is changed in a separate document and not in the one the
    // first load left in the cache.
    document->reset(*hub.cache.xml);
    document->document_element().child("ws").child("pkey").text().set("00112233");
    hub.cache.xml = document;
    loadConfig();
    ASSERT_EQ(config.wsConfig().pkey, (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33}));
    client.initialize();
    // INITIALIZED is raised even though the handshake failed, so a listener has to look at
    // handshakeResult() to tell the two apart.
    ASSERT_TRUE(waitFor("INITIALIZED"));
    EXPECT_EQ(client.handshakeResult(), net::WsClient::HANDSHAKE_ERROR);
}

// A TEST_F fixture is built without arguments, so another device id needs a derived class. The 64
// repeats the base default.
class FreshDeviceE2ETest : public NetworkE2ETest {
protected:
    FreshDeviceE2ETest() : NetworkE2ETest(64, FRESH_UIID) {}
};

TEST_F(FreshDeviceE2ETest, AFreshDeviceGetsPlayerZeroWithoutAGameStart)
{
    open();
    // For an id the server does not know the handshake gives "0". The client then sends no game
    // start, and so no login is stored.
    EXPECT_EQ(client.handshakeResult(), "0");
    EXPECT_EQ(server.game().requestCount(data::CmdGameStart::CMD), 0);
    EXPECT_TRUE(hub.logins.empty());
}

// Lets the native side queue a single frame, so a burst of sends overruns it and has to be held
// back by the client.
class QueueCapE2ETest : public NetworkE2ETest {
protected:
    QueueCapE2ETest() : NetworkE2ETest(1) {}
};

TEST_F(QueueCapE2ETest, ABurstDrainsOnSendInOrder)
{
    open();
    std::vector<int> replies;
    for (int i = 0; i < 20; ++i) {
        // A send that finds the queue full must still return a value of at least 0: it is put off
        // for a retry, not rejected.
        ASSERT_GE(client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD,
                                     [&replies, i](const auto&) { replies.push_back(i); }),
                  0);
    }
    ASSERT_TRUE(waitUntil([&] { return replies.size() == 20; }));
    // Each index has to match its position, so no request was lost, repeated or overtaken while it
    // waited for its retry.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(replies[i], i);
    }
    EXPECT_EQ(client.retryQueueSize(), 0u);
    EXPECT_TRUE(errors.empty());
}

// The network overlay over the devserver's traffic, as one scripted sequence: waits, an error
// reply and its tap, a new request, maintenance and its notice, and a stall after an error.
TEST_F(NetworkE2ETest, TheNetworkOverlayFollowsTheChannelThroughItsStates)
{
    open();
    useDefaultHandlers();
    // Nothing in this test advances this juggler, so a fade that has begun stays in it until the
    // overlay removes it. That keeps "fading" predictable in the recorded states.
    engine::Juggler juggler;
    std::vector<std::shared_ptr<common::testing::FakeControlPlayer>> players;
    // The factory keeps each player it makes, so players.back() belongs to the control created
    // last. It captures locals of this test, hence the reset at the end.
    common::SspjBasedControl::installServices(
        {&juggler,
         [&players](const auto& /*project*/) {
             players.push_back(std::make_shared<common::testing::FakeControlPlayer>());
             return players.back();
         },
         [] { return false; }});
    auto stage = std::make_shared<engine::Stage>(640, 1136);
    int returns = 0;
    int quits = 0;
    // The callbacks count the returns to the title and the quits in place of carrying them out,
    // and put the maintenance dialog on the stage.
    auto view = std::make_shared<common::NetworkView>(
        nullptr, common::NetworkView::Context{&client, &juggler,
                                              [&returns](engine::DisplayObject&) {
                                                  ++returns;
                                                  return true;
                                              },
                                              [&quits] { ++quits; },
                                              [&stage](std::shared_ptr<common::OkDialog> dialog) {
                                                  stage->addChild(dialog);
                                                  dialog->validate();
                                              }});
    stage->addChild(view);
    // The overlay starts hidden, so the first "shown" is the work of the first request.
    view->setVisible(false);
    Lines states;
    handles.push_back(
        client.addEventListener(net::WsClient::NUM_WAITING_RESPONSES_CHANGED, [&](engine::Event& e) {
            // One line for each change of the waiting count, for example "2 shown fading": two
            // requests open, overlay visible, fade running.
            states.push_back(std::to_string(*e.dataAs<int>()) + (view->visible() ? " shown" : " hidden") +
                             (view->fading() ? " fading" : ""));
        }));
    // A press and a release at the centre of the 640 by 1136 stage.
    const auto tap = [&stage] {
        stage->touchAt(1, engine::TouchPhase::Began, {320, 568});
        stage->touchAt(1, engine::TouchPhase::Ended, {320, 568});
    };
    // With a callback, so that error replies raise ERROR.
    const auto request = [this] {
        client.sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD, [](const auto&) {});
    };
    const auto settled = [&] { return waitUntil([&] { return client.numWaitingResponses() == 0; }); };

    // Two requests awaited together: one show and one fade, hidden when both are answered.
    server.game().withFaults([](devserver::Faults& f) { f.delays[data::CmdGetUserStatus::CMD] = 300ms; });
    request();
    request();
    ASSERT_TRUE(settled());
    EXPECT_EQ(states, (Lines{"1 shown fading", "2 shown fading", "1 shown fading", "0 hidden"}));
    // Hiding the overlay also took its fade out of the juggler.
    EXPECT_EQ(juggler.size(), 0U);

    // An error reply: the error picture at 0.8, and one tap returns to the title once.
    server.game().withFaults([](devserver::Faults& f) {
        // The delay from the previous step is removed first; the error reply then applies to one
        // request.
        f.delays.clear();
        f.errorReplies[data::CmdGetUserStatus::CMD] = {data::CmdErrorOnServer::CMD, 1};
    });
    request();
    ASSERT_TRUE(waitFor("ERROR:990101"));
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(view->isErrorMode());
    EXPECT_FLOAT_EQ(view->alpha(), 0.8F);
    tap();
    // A second tap in the same error must not trigger another return.
    tap();
    EXPECT_EQ(returns, 1);

    // A new request leaves error mode; its reply hides the overlay.
    states.clear();
    // The overlay is already visible from the error, so the request shows up without a fade: "1
    // shown", not "1 shown fading".
    request();
    EXPECT_FALSE(view->isErrorMode());
    ASSERT_TRUE(settled());
    EXPECT_EQ(states, (Lines{"1 shown", "0 hidden"}));

    // Maintenance without a message: the fixed notice, whose closing quits.
    server.game().withFaults([](devserver::Faults& f) {
        f.errorReplies[data::CmdGetUserStatus::CMD] = {data::CmdServerMaintenance::CMD, 1};
    });
    request();
    ASSERT_TRUE(waitFor("ERROR:999001"));
    ASSERT_NE(view->maintenanceDialog(), nullptr);
    // The dialog's player is the newest one. finish() is called by hand, once after the dialog
    // opens and once after the tap on OK, and the quit is counted after the second.
    players.back()->finish();
    const auto notice =
        std::dynamic_pointer_cast<engine::TextField>(view->maintenanceDialog()->messageField());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), common::NetworkView::MAINTENANCE_MESSAGE);
    players.back()->tap("popup_ok_btn");
    players.back()->finish();
    EXPECT_EQ(quits, 1);

    // An error, then a request that is never answered: the channel's stall brings error mode back.
    server.game().withFaults([](devserver::Faults& f) {
        f.errorReplies[data::CmdGetUserStatus::CMD] = {data::CmdErrorOnServer::CMD, 1};
    });
    request();
    ASSERT_TRUE(waitFor("ERROR:990101"));
    // The server swallows one reply, so this request stays open until the stall timeout.
    server.game().withFaults([](devserver::Faults& f) { f.drops[data::CmdGetUserStatus::CMD] = 1; });
    request();
    EXPECT_FALSE(view->isErrorMode());
    // The timeout counts frames, so running 31 seconds of them brings the stall without a real
    // wait.
    loop.runFrames(static_cast<std::uint64_t>(31 * loop.frameRate()));
    EXPECT_TRUE(view->isErrorMode());
    view->dispose();
    // The installed services point at this test's juggler and players, which end with the
    // function. Empty services replace them so that controls of later tests do not reach dead
    // objects.
    common::SspjBasedControl::installServices({});
}

} // namespace
} // namespace vesk
