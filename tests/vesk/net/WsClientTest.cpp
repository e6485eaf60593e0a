/*
 * Drives the channel through the fake native side and checks numbering, retries, reply routing,
 * connection loss, stalls and opening. The first fixture connects before each test as a device
 * without a player, so the event log starts empty and the first request gets number 0; the second
 * leaves opening to the test. Tests script the answers to sends, report native statuses and
 * deliver replies, then compare the logged events with the waiting count, the retry queue and the
 * registered callbacks. Because numbers are handed out in order, many tests name a request by its
 * literal number.
 */
#include "vesk/net/WsClient.hpp"

#include "vesk/net/ClientStack.hpp"

#include "vesk/data/Messages.hpp"
#include "vesk/net/CallbackGroup.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

namespace vesk::net {
namespace {

using Lines = std::vector<std::string>;

std::shared_ptr<data::CmddUserStatus> status(unsigned stamina)
{
    auto record = std::make_shared<data::CmddUserStatus>();
    record->stamina = stamina;
    record->rank = 3;
    return record;
}

data::CmdGetUserStatusResp statusReply(unsigned stamina)
{
    data::CmdGetUserStatusResp reply;
    reply.userStatus = status(stamina);
    return reply;
}

class WsClientTest : public ::testing::Test {
protected:
    void SetUp() override { stack.connect(); }

    // Returns the sequence number, or -1 when the send failed at once. A queued message counts as
    // sent and keeps its number.
    int send(ReplyCallback callback = {}, bool callbackOnError = false, bool noWait = false)
    {
        return client().sendCommand(data::CmdGetUserStatus{}, data::CmdGetUserStatus::CMD,
                                    std::move(callback), callbackOnError, noWait);
    }
    // The returned callback refers to the caller's vector, which must outlive every reply that may
    // still come.
    ReplyCallback recordInto(std::vector<std::shared_ptr<data::Message>>& replies)
    {
        return [&replies](const std::shared_ptr<data::Message>& reply) { replies.push_back(reply); };
    }

    WsClient& client() { return stack.client; }
    Lines& lines() { return stack.channelLog.lines; }

    testing::ClientStack stack;
};

TEST_F(WsClientTest, SequenceNumbersWrapToZeroAfterTheLargestInt)
{
    EXPECT_EQ(send(), 0);
    // The largest int is still handed out; the next number is 0 rather than a negative one, which
    // would clash with -1 for a failed send.
    client().setSequenceNo(2147483647);
    EXPECT_EQ(send(), 2147483647);
    EXPECT_EQ(send(), 0);
    EXPECT_EQ(stack.ws().sent.back().seq, 0);
    EXPECT_EQ(stack.ws().sent.back().no, data::CmdGetUserStatus::CMD);
}

TEST_F(WsClientTest, AFirstSendAnsweredThreeFailsAtOnceWithoutError)
{
    stack.ws().sendAnswers = {3};
    std::vector<std::shared_ptr<data::Message>> replies;
    EXPECT_EQ(send(recordInto(replies)), -1);
    // The request is counted before the native send is tried and taken back when it fails, hence
    // two events and no error.
    EXPECT_EQ(lines(), (Lines{"NUM_WAITING_RESPONSES_CHANGED:1", "NUM_WAITING_RESPONSES_CHANGED:0"}));
    EXPECT_EQ(client().numWaitingResponses(), 0);
    // The callback stays registered under number 0 although the caller was given -1.
    EXPECT_TRUE(client().hasResponseHandler(0));
    EXPECT_EQ(client().retryQueueSize(), 0u);

    stack.ws().sendAnswers = {-2};
    EXPECT_EQ(send({}, false, true), -1);
    // The second request used number 1. Unlike the callback above, its no-wait mark is removed on
    // failure.
    EXPECT_FALSE(client().hasNoWaitMark(1));
}

TEST_F(WsClientTest, ARefusedMessageIsResentOnSendAndDroppedWithErrorAfterTenRefusals)
{
    // An answer of 5 puts the message in the retry queue, and the caller still gets its number as
    // if it had gone out.
    stack.ws().sendAnswers = {5};
    std::vector<std::shared_ptr<data::Message>> replies;
    EXPECT_EQ(send(recordInto(replies)), 0);
    EXPECT_EQ(client().retryQueueSize(), 1u);
    lines().clear();

    // Re-sends answered "later" or 3 are queued again, up to ten of them.
    stack.ws().sendAnswers = {5, 3, 5, 5, 5, 5, 5, 5, 5};
    // Nine re-sends leave the message queued without any event. The 3 among the answers only
    // queues it again, whereas the same answer to a first send fails at once.
    for (int i = 0; i < 9; ++i) {
        stack.report("SEND");
    }
    EXPECT_EQ(client().retryQueueSize(), 1u);
    EXPECT_TRUE(lines().empty());
    stack.ws().sendAnswers = {1};
    stack.report("SEND");
    // One first send and ten re-sends make eleven. The tenth refused re-send removes the message
    // along with its callback and its place in the waiting count.
    EXPECT_EQ(stack.ws().sent.size(), 11u);
    EXPECT_EQ(client().retryQueueSize(), 0u);
    EXPECT_EQ(lines(), (Lines{"NUM_WAITING_RESPONSES_CHANGED:0", "ERROR:null"}));
    EXPECT_FALSE(client().hasResponseHandler(0));
    // The queue is empty now, so a further report sends nothing.
    stack.report("SEND");
    EXPECT_EQ(stack.ws().sent.size(), 11u);
}

TEST_F(WsClientTest, ANegativeResendDropsTheMessageWithError)
{
    // The first answer queues the message; the negative one to the re-send drops it straight away,
    // without using up the ten tries.
    stack.ws().sendAnswers = {1, -1};
    EXPECT_EQ(send({}, false, true), 0);
    stack.report("SEND");
    EXPECT_FALSE(client().hasNoWaitMark(0));
    // No count event comes with the error because a no-wait request was never counted.
    EXPECT_EQ(lines(), (Lines{"ERROR:null"}));
}

TEST_F(WsClientTest, OneSendReportResendsOnlyTheHeadAndARefusedHeadKeepsItsPlace)
{
    stack.ws().sendAnswers = {1};
    EXPECT_EQ(send(), 0);
    // A later message joins the queue rather than overtaking it.
    EXPECT_EQ(send(), 1);
    EXPECT_EQ(stack.ws().sent.size(), 1u);
    stack.ws().sendAnswers = {1};
    stack.report("SEND");
    EXPECT_EQ(stack.ws().sent.back().seq, 0);
    stack.report("SEND");
    stack.report("SEND");
    const auto& sent = stack.ws().sent;
    // The order on the wire is 0, 0, 0, 1: the first send and one re-send of number 0 are refused,
    // the third try is accepted, and only then does number 1 go out for the first time.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].seq, 0);
    EXPECT_EQ(sent[3].seq, 1);
    EXPECT_EQ(client().retryQueueSize(), 0u);
    // Leaving the retry queue does not end the wait; both requests still need their replies.
    EXPECT_EQ(client().numWaitingResponses(), 2);
}

TEST_F(WsClientTest, RepliesGoToTheBundleThenTheCallbackThenTheDefaultHandler)
{
    std::vector<std::shared_ptr<data::Message>> viaCallback;
    std::vector<std::shared_ptr<data::Message>> viaDefault;
    client().addCommandHandler(data::CmdGetUserStatusResp::CMD, recordInto(viaDefault));
    // This request has a callback as well as a bundle, which shows that the bundle comes first.
    const int bundled = send(recordInto(viaCallback));
    const int called = send(recordInto(viaCallback));
    const int unclaimed = send();
    int successes = 0;
    auto bundle = std::make_shared<CommandResponseBundle>(std::vector<int>{bundled});
    bundle->success([&](const CommandResponseBundle::Results& results) {
        ++successes;
        EXPECT_TRUE(results.contains(data::CmdGetUserStatusResp::CMD));
    });
    client().collectResponses(bundle);

    stack.reply(bundled, statusReply(1));
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(viaCallback.empty());
    // The bundle took the reply, so the callback was neither run nor removed.
    EXPECT_TRUE(client().hasResponseHandler(bundled));
    EXPECT_EQ(client().waitingResponseBundle(), nullptr);

    stack.reply(called, statusReply(2));
    ASSERT_EQ(viaCallback.size(), 1u);
    EXPECT_FALSE(client().hasResponseHandler(called));

    stack.reply(unclaimed, statusReply(3));
    // Nobody sent number 99 and its command has no default handler. The reply is ignored without
    // an error, and the count stays at 0 instead of going negative.
    stack.reply(99, data::CmdGetPlayerInfoResp{});
    EXPECT_EQ(viaDefault.size(), 1u);
    EXPECT_EQ(client().numWaitingResponses(), 0);
    EXPECT_EQ(stack.channelLog.errors.size(), 0u);
}

TEST_F(WsClientTest, ErrorRepliesRaiseErrorUnlessTheCallbackTakesThem)
{
    data::CmdServerMaintenance maintenance;
    maintenance.message = "メンテナンス中";
    std::vector<std::shared_ptr<data::Message>> replies;
    const int plain = send(recordInto(replies));
    // The true flag asks for error replies to go to the callback instead of being raised as an
    // event.
    const int takesErrors = send(recordInto(replies), true);
    const int mismatch = send(recordInto(replies));
    lines().clear();

    // Without the flag the callback is removed unused, and the error event carries the decoded
    // message.
    stack.reply(plain, maintenance);
    EXPECT_TRUE(replies.empty());
    EXPECT_FALSE(client().hasResponseHandler(plain));
    ASSERT_EQ(stack.channelLog.errors.size(), 1u);
    const auto error = std::dynamic_pointer_cast<data::CmdServerMaintenance>(stack.channelLog.errors[0]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "メンテナンス中");

    stack.reply(takesErrors, maintenance);
    // A status mismatch reaches the callback even without the flag, so the number of errors stays
    // at 1.
    stack.reply(mismatch, data::CmdErrorStatusMismatch{});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]->cmd(), data::CmdServerMaintenance::CMD);
    EXPECT_EQ(replies[1]->cmd(), data::CmdErrorStatusMismatch::CMD);
    EXPECT_EQ(stack.channelLog.errors.size(), 1u);
}

TEST_F(WsClientTest, RepliesForAnotherScreenAreDroppedAndAnEmptyStampIsDeliveredAnywhere)
{
    std::vector<std::shared_ptr<data::Message>> replies;
    // Sent while no screen id is set, so the request carries an empty stamp.
    const int anywhere = send(recordInto(replies));
    client().setActiveScreenId("home");
    const int home = send(recordInto(replies));
    client().setActiveScreenId("quest");
    lines().clear();

    // Even an error reply raises no error here. The reply still settles its request: the count
    // falls from 2 to 1 and the callback is removed.
    stack.reply(home, data::CmdServerMaintenance{});
    EXPECT_TRUE(replies.empty());
    EXPECT_FALSE(client().hasResponseHandler(home));
    EXPECT_EQ(lines(), (Lines{"NUM_WAITING_RESPONSES_CHANGED:1"}));

    stack.reply(anywhere, statusReply(1));
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(WsClientTest, CallbacksOfACancelledGroupCallNothing)
{
    std::vector<std::shared_ptr<data::Message>> replies;
    CallbackGroup group;
    const int seq = send(group.wrap(recordInto(replies)));
    // Cancelling silences the wrapped callback only. The channel still holds it until the reply
    // arrives and then removes it as usual.
    group.cancelAll();
    stack.reply(seq, statusReply(1));
    EXPECT_TRUE(replies.empty());
    EXPECT_FALSE(client().hasResponseHandler(seq));
}

TEST_F(WsClientTest, NoWaitRequestsLeaveTheCountAndTheirRepliesRemoveTheMark)
{
    const int seq = send({}, false, true);
    EXPECT_TRUE(client().hasNoWaitMark(seq));
    EXPECT_TRUE(lines().empty());
    // The reply clears the mark but raises no count event, as the request never raised the count.
    stack.reply(seq, statusReply(1));
    EXPECT_FALSE(client().hasNoWaitMark(seq));
    EXPECT_TRUE(lines().empty());
}

TEST_F(WsClientTest, ALossWithAwaitedRepliesClearsTheCountAndRaisesError)
{
    send();
    send();
    send();
    lines().clear();
    stack.report("CLOSED");
    EXPECT_FALSE(client().isConnected());
    // Three awaited replies are cleared with a single event to 0, and the error comes last, after
    // the count is already correct.
    EXPECT_EQ(lines(), (Lines{"DISCONNECTED", "NUM_WAITING_RESPONSES_CHANGED:0", "ERROR:null"}));

    lines().clear();
    stack.report("PEER_INITIATED_CLOSE");
    // Nothing was awaited this time, so the second loss raises no error.
    EXPECT_EQ(lines(), (Lines{"DISCONNECTED"}));
}

TEST_F(WsClientTest, ReconnectForgetsCallbacksAndCountsWithOneEvent)
{
    std::vector<std::shared_ptr<data::Message>> replies;
    std::vector<std::shared_ptr<data::Message>> viaDefault;
    client().addCommandHandler(data::CmdGetUserStatusResp::CMD, recordInto(viaDefault));
    const int first = send(recordInto(replies));
    send(recordInto(replies), false, true);
    send(recordInto(replies));
    lines().clear();

    EXPECT_TRUE(client().reconnect());
    // Two of the three requests were counted; both go in one event, before the reconnect is
    // announced.
    EXPECT_EQ(lines(), (Lines{"NUM_WAITING_RESPONSES_CHANGED:0", "RECONNECTED"}));
    EXPECT_TRUE(client().isConnected());
    EXPECT_FALSE(client().hasNoWaitMark(1));

    // A late reply finds its callback gone and falls through to the default handler.
    stack.reply(first, statusReply(1));
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(viaDefault.size(), 1u);

    // Any earlier success does not matter: a native result of 2 makes the call return false.
    stack.ws().reconnectResult = 2;
    EXPECT_FALSE(client().reconnect());
}

TEST_F(WsClientTest, SendsAfterALossReconnectOnceAndKeepTheirCallbacks)
{
    stack.report("CONNECTION_ERROR");
    lines().clear();
    // Only the first request is tried and refused; the other two line up behind it. All three
    // share one reconnect, and unlike an explicit reconnect this one keeps callbacks, count and
    // queue.
    stack.ws().sendAnswers = {1};
    std::vector<std::shared_ptr<data::Message>> replies;
    const int a = send(recordInto(replies));
    const int b = send(recordInto(replies));
    const int c = send(recordInto(replies));
    EXPECT_EQ(stack.ws().reconnects, 1);
    EXPECT_EQ(client().numWaitingResponses(), 3);
    EXPECT_EQ(client().retryQueueSize(), 3u);

    stack.report("HANDSHAKE_PLAYER_ID", "0");
    // Each report sends one queued message, so three are needed.
    for (int i = 0; i < 3; ++i) {
        stack.report("SEND");
    }
    EXPECT_EQ(client().retryQueueSize(), 0u);
    for (const int seq : {a, b, c}) {
        stack.reply(seq, statusReply(1));
    }
    EXPECT_EQ(replies.size(), 3u);
    EXPECT_EQ(stack.ws().reconnects, 1);

    // The next loss gets its own reconnect.
    stack.report("CLOSED");
    send();
    EXPECT_EQ(stack.ws().reconnects, 2);
}

TEST_F(WsClientTest, TheTitlesReconnectAndItsGameStartReconnectOnce)
{
    stack.report("CLOSED");
    EXPECT_TRUE(client().reconnect());
    // The reconnect above is still waiting for its handshake, so starting the game must queue on
    // it rather than open another.
    client().sendStartGame();
    EXPECT_EQ(stack.ws().reconnects, 1);
    EXPECT_TRUE(client().hasResponseHandler(0));
}

TEST_F(WsClientTest, AFailedFetchAndAnUndecodableReplyRaiseError)
{
    std::vector<std::shared_ptr<data::Message>> replies;
    const int fetched = send(recordInto(replies));
    const int broken = send(recordInto(replies));
    lines().clear();

    // Nothing was delivered under 77, so the fetch yields no message. The count still drops from 2
    // to 1, and the error is null because there is nothing to attach.
    stack.report("RECEIVE", "77");
    EXPECT_EQ(lines(), (Lines{"NUM_WAITING_RESPONSES_CHANGED:1", "ERROR:null"}));
    (void)fetched;

    lines().clear();
    // The body cannot be decoded, but the sequence number is known, so exactly this request is
    // settled: its callback is removed without being called.
    stack.replyBytes(broken, 50101, {0x0A, 0x07});
    EXPECT_EQ(lines(), (Lines{"NUM_WAITING_RESPONSES_CHANGED:0", "ERROR:null"}));
    EXPECT_FALSE(client().hasResponseHandler(broken));
    EXPECT_TRUE(replies.empty());
}

TEST_F(WsClientTest, AStalledReplyRaisesOneErrorOnTheDrivenClock)
{
    send();
    lines().clear();
    // The stall clock advances with frames of the loop, so half a minute passes without real
    // waiting. The cast drops any fraction of a frame.
    const auto framesFor = [&](double seconds) {
        return static_cast<std::uint64_t>(seconds * stack.loop.frameRate());
    };
    stack.loop.runFrames(framesFor(29.5));
    EXPECT_TRUE(lines().empty());
    // This brings the total to 30.5 seconds, so the limit is crossed between 29.5 and 30.5.
    stack.loop.runFrames(framesFor(1.0));
    EXPECT_EQ(lines(), (Lines{"ERROR:null"}));
    stack.loop.runFrames(framesFor(60.0));
    // Another minute of silence adds nothing: a stall is reported once until a message arrives.
    EXPECT_EQ(lines().size(), 1u);

    // A message starts the wait over.
    send();
    // Answers the first request and leaves the second open. The wait begins again from here, so 31
    // more seconds give a new error.
    stack.reply(0, statusReply(1));
    lines().clear();
    stack.loop.runFrames(framesFor(31.0));
    EXPECT_EQ(lines(), (Lines{"ERROR:null"}));
}

TEST_F(WsClientTest, SendErrorsRaiseError)
{
    stack.report("ERR_SEND");
    stack.report("ERR_PARTIALSEND");
    // An ordinary status raises nothing, which leaves two errors for three reports.
    stack.report("HANDSHAKE_SEND");
    EXPECT_EQ(lines(), (Lines{"ERROR:null", "ERROR:null"}));
}

TEST_F(WsClientTest, ScreenChangesDropBundlesStampedWithAnotherScreen)
{
    client().setActiveScreenId("home");
    // The bundle belongs to "home", the screen active when it is formed, and the change to "quest"
    // drops it.
    auto homeBundle = std::make_shared<CommandResponseBundle>(std::vector<int>{send()});
    client().collectResponses(homeBundle);
    client().setActiveScreenId("quest");
    EXPECT_EQ(client().waitingResponseBundle(), nullptr);

    client().setActiveScreenId("");
    const int seq = send();
    auto anyBundle = std::make_shared<CommandResponseBundle>(std::vector<int>{seq, send()});
    client().collectResponses(anyBundle);
    client().setActiveScreenId("home");
    // Formed without a screen id, this bundle survives a change of screen.
    EXPECT_EQ(client().waitingResponseBundle(), anyBundle);

    // A success handler that changes screens drops its own bundle, and receiving ends cleanly.
    auto changing = std::make_shared<CommandResponseBundle>(std::vector<int>{send()});
    changing->success([this](const CommandResponseBundle::Results&) { client().setActiveScreenId("quest"); });
    client().collectResponses(changing);
    // The handler changes the screen while the channel is still delivering to the bundle, so the
    // channel has to cope with its current bundle disappearing during the call.
    stack.reply(changing->seqNoArray()[0], statusReply(1));
    EXPECT_EQ(client().waitingResponseBundle(), nullptr);
    EXPECT_EQ(client().activeScreenId(), "quest");
}

TEST_F(WsClientTest, StatusReloadsReachTheServerEventsAndTheFormation)
{
    client().addCommandHandler(data::CmdGetPlayerInfoResp::CMD,
                               [this](const std::shared_ptr<data::Message>& reply) {
                                   stack.serverEvent.onCmdGetPlayerInfoResp(
                                       std::dynamic_pointer_cast<data::CmdGetPlayerInfoResp>(reply));
                               });
    client().addCommandHandler(data::CmdGetUserStatusResp::CMD,
                               [this](const std::shared_ptr<data::Message>& reply) {
                                   stack.serverEvent.onCmdGetUserStatusResp(
                                       std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(reply));
                               });
    client().reloadUserStatus();
    // The status reload is a no-wait request, so it shows no waiting in the count.
    EXPECT_TRUE(client().hasNoWaitMark(0));
    EXPECT_EQ(stack.ws().sent.back().no, data::CmdGetUserStatus::CMD);
    stack.reply(0, statusReply(9));
    ASSERT_EQ(stack.hub.statuses.size(), 1u);
    EXPECT_EQ(stack.hub.statuses[0].stamina, 9u);

    client().reloadLevelUpResult(false);
    ASSERT_EQ(stack.ws().sent.size(), 3u);
    EXPECT_EQ(stack.ws().sent[1].no, data::CmdGetPlayerInfo::CMD);
    EXPECT_EQ(stack.ws().sent[2].no, data::CmdGetCharacterList::CMD);
    // These two requests, numbers 1 and 2, are counted, unlike the status reload.
    EXPECT_EQ(client().numWaitingResponses(), 2);
    data::CmdGetPlayerInfoResp info;
    info.userStatus = status(4);
    stack.reply(1, info);
    data::CmdGetCharacterListResp characters;
    // The list has to be present, even though it is empty.
    characters.characterList.emplace();
    stack.reply(2, characters);
    // The "cache" entry dates from loading the configuration. The player reply gives both
    // "profile" and "status". No handler was added here for the character list, so the channel
    // itself passes the formation to the hub.
    EXPECT_EQ(stack.hub.events, (Lines{"cache", "status", "profile", "status", "formation"}));
}

// Leaves the client unopened, so each test chooses its own configuration, native results and
// handshake.
class WsClientOpeningTest : public ::testing::Test {
protected:
    testing::ClientStack stack;
};

TEST_F(WsClientOpeningTest, InitializeOpensTheSocketWithTheConfiguredEndpoint)
{
    stack.useConfig();
    stack.client.initialize();
    ASSERT_EQ(stack.ws().inits.size(), 1u);
    const auto& init = stack.ws().inits[0];
    EXPECT_EQ(init.target.host, "127.0.0.1");
    EXPECT_EQ(init.target.port, 8765);
    EXPECT_EQ(init.target.path, "/game");
    EXPECT_EQ(init.pkey, (native::ws::Bytes{0x0A, 0xFF, 0x10}));
    EXPECT_EQ(init.uiid[0], 0x01);
    EXPECT_EQ(init.uiid[15], 0x0F);
    // Opening the socket makes the client initialized; being connected has to wait for the
    // handshake.
    EXPECT_TRUE(stack.client.isInitialized());
    EXPECT_FALSE(stack.client.isConnected());

    // A second call must not open a second socket.
    stack.client.initialize();
    EXPECT_EQ(stack.ws().inits.size(), 1u);
}

TEST_F(WsClientOpeningTest, AFailedInitChangesNothing)
{
    stack.useConfig();
    // A native result of 4 stands for a failed opening: the client stays uninitialized and no
    // event tells of it.
    stack.ws().initResult = 4;
    stack.client.initialize();
    EXPECT_FALSE(stack.client.isInitialized());
    EXPECT_TRUE(stack.channelLog.lines.empty());
}

TEST_F(WsClientOpeningTest, HandshakeOutcomes)
{
    stack.connect("0");
    EXPECT_EQ(stack.client.handshakeResult(), "0");
    // Player "0" means that the device has no player yet, so no game start is sent.
    EXPECT_TRUE(stack.ws().sent.empty());

    stack.report("HANDSHAKE_ERROR");
    EXPECT_EQ(stack.client.handshakeResult(), WsClient::HANDSHAKE_ERROR);
    // Connecting cleared the log, so this entry comes from the handshake error: listeners are told
    // that opening has ended even when it failed.
    EXPECT_EQ(stack.channelLog.lines, (Lines{"INITIALIZED"}));
}

TEST_F(WsClientOpeningTest, AKnownPlayerStartsTheGameAndStoresLoginDataBeforeInitialized)
{
    stack.useConfig();
    stack.client.initialize();
    stack.report("HANDSHAKE_PLAYER_ID", "42");
    ASSERT_EQ(stack.ws().sent.size(), 1u);
    const auto& frame = stack.ws().sent[0];
    EXPECT_EQ(frame.no, data::CmdGameStart::CMD);
    const auto start = std::dynamic_pointer_cast<data::CmdGameStart>(data::decodeMessage(frame.body));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->uiid, testing::TEST_UIID);
    EXPECT_EQ(start->platform, 1u);
    // INITIALIZED is held back until the game start has been answered.
    EXPECT_EQ(stack.channelLog.lines, (Lines{"NUM_WAITING_RESPONSES_CHANGED:1"}));

    std::vector<std::string> order;
    auto listener = stack.client.addEventListener(WsClient::INITIALIZED, [&](engine::Event&) {
        // Copies the hub's log at the moment of the event, so "login" can only come first if the
        // data was stored before listeners ran.
        order.insert(order.end(), stack.hub.events.begin(), stack.hub.events.end());
        order.emplace_back("INITIALIZED");
    });
    // Removes the "cache" entry, which would otherwise show up in the recorded order.
    stack.hub.events.clear();
    data::CmdGameStartResp resp;
    resp.status = 0;
    resp.playerId = 42;
    resp.name = "ハナ";
    stack.reply(frame.seq, resp);
    EXPECT_EQ(order, (Lines{"login", "INITIALIZED"}));
    ASSERT_EQ(stack.hub.logins.size(), 1u);
    EXPECT_EQ(stack.hub.logins[0].playerId, 42);
    EXPECT_EQ(stack.hub.logins[0].name, "ハナ");
    EXPECT_EQ(stack.hub.logins[0].now, 1.5e12);
}

TEST_F(WsClientOpeningTest, AStartedPlayerIsNotTakenForANewDeviceAfterALossOrAtTheNextTitle)
{
    stack.connect("0");
    stack.client.sendStartGame();
    data::CmdGameStartResp started;
    started.status = 0;
    started.playerId = 7;
    stack.reply(0, started);
    // The player id from the game start replaces the "0" of the handshake, so a new player is
    // known from now on.
    EXPECT_EQ(stack.client.handshakeResult(), "7");

    stack.report("CLOSED");
    // After a loss the old outcome is cleared until a new handshake reports; a reconnect while
    // connected, as further down, keeps it.
    EXPECT_TRUE(stack.client.reconnect());
    EXPECT_EQ(stack.client.handshakeResult(), std::nullopt) << "the new handshake decides";
    stack.report("HANDSHAKE_PLAYER_ID", "7");
    EXPECT_EQ(stack.client.handshakeResult(), "7");

    EXPECT_TRUE(stack.client.reconnect());
    EXPECT_EQ(stack.client.handshakeResult(), "7") << "a connected reconnect keeps the outcome";
}

TEST_F(WsClientOpeningTest, AGameStartRefusedOrAnsweredWithAnErrorReply)
{
    // Player "42" makes the channel send the game start itself, as request 0.
    stack.connect("42");
    data::CmdGameStartResp refused;
    refused.status = 1;
    stack.reply(0, refused);
    // A refusal still ends opening with INITIALIZED, but no login data is stored.
    EXPECT_EQ(stack.channelLog.lines, (Lines{"NUM_WAITING_RESPONSES_CHANGED:0", "INITIALIZED"}));
    EXPECT_TRUE(stack.hub.logins.empty());

    stack.channelLog.lines.clear();
    stack.client.sendStartGame();
    stack.reply(1, data::CmdServerMaintenance{});
    // An error reply is raised as an error with its command number.
    EXPECT_EQ(stack.channelLog.lines.back(), "ERROR:999001");
}

TEST_F(WsClientOpeningTest, WithoutADeviceIdOpeningFails)
{
    // The same digits without hyphens are not accepted as a device id. The exception comes before
    // any socket is opened.
    stack.store->uiid = "0123abcd00004000800000000000000f";
    stack.useConfig();
    EXPECT_THROW(stack.client.initialize(), engine::ArgumentError);
    EXPECT_TRUE(stack.ws().inits.empty());
}

} // namespace
} // namespace vesk::net
