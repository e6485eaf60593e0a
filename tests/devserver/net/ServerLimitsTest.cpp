/*
 * Runs a server on real loopback sockets and checks what it does at its limits: the connection
 * cap, the deadlines, the message sizes before and after admission, a replayed answer, the upgrade
 * path and a shortage of descriptors. The in-process tests build a Fixture, whose server hands
 * each frame to EchoGame, and drive it with HandClient, which can stop at any step between
 * connecting and the handshake's result. Frames that a normal client would not send are built by
 * hand as raw bytes. The last test starts the executable as a child process, because it lowers the
 * descriptor limit of a whole process.
 */
#include "devserver/net/Server.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/DevserverProcess.hpp"
#include "devserver/support/EchoGame.hpp"
#include "devserver/support/HandClient.hpp"
#include "support/PollUntil.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>

namespace vesk::devserver {
namespace {

using namespace std::chrono_literals;
using native::ws::Bytes;
using test::as;
using test::HandClient;

constexpr std::size_t MIB = 1024 * 1024;

struct Fixture {
    test::EchoGame game;
    std::vector<std::uint8_t> key{0x0a, 0xff, 0x10};
    // Declared after game and key because its options are built from both. It is also destroyed
    // before them, so the pointer to game never outlives the game.
    Server server;

    explicit Fixture(const ServerLimits& limits, std::string wsPath = "/game")
        : server(ServerOptions{0, key,
                               [](const HttpRequest&) {
                                   // Answers 200 to whatever reaches it, so a 404 seen by a test
                                   // comes from the server itself.
                                   return HttpResponse{200, {}, "ok"};
                               },
                               &game, std::move(wsPath), limits})
    {
        server.start();
    }
    [[nodiscard]] bool echoes(HandClient& client, const Bytes& body) const
    {
        // EchoGame returns the decoded frame unchanged, so the reply must match the sent bytes
        // exactly, sequence and number included. A failed send or receive gives nullopt, which
        // never equals a frame.
        const auto frame = native::ws::encodeFrame(3, 77, body);
        const auto echo = client.send(frame) ? client.receive() : std::nullopt;
        return echo == frame;
    }
};

// A client frame's header, masked with a zero key so that its payload goes as it is.
Bytes frameHeader(bool fin, std::uint8_t opcode, std::uint64_t length)
{
    // The first byte joins the FIN bit and the opcode, and the second joins the mask bit and the
    // length. A final binary frame of 52 bytes starts 0x82 0xB4.
    Bytes header{static_cast<std::uint8_t>((fin ? 0x80 : 0) | opcode)};
    if (length < 126) {
        header.push_back(static_cast<std::uint8_t>(0x80 | length));
    } else {
        // 127 announces a 64-bit length, sent high byte first. 15 MiB gives 00 00 00 00 00 F0 00
        // 00.
        header.push_back(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            header.push_back(static_cast<std::uint8_t>(length >> shift));
        }
    }
    // The mask bit set above means that four key bytes must follow the length.
    header.insert(header.end(), 4, 0);
    return header;
}

Bytes frame(bool fin, std::uint8_t opcode, std::size_t length)
{
    auto bytes = frameHeader(fin, opcode, length);
    // Growing the vector from the header's end puts the filler only in the payload: a length of 52
    // gives 6 + 52 = 58 bytes.
    bytes.resize(bytes.size() + length, 0x5A);
    return bytes;
}

TEST(ServerLimitsTest, ConnectionsPastTheCapCloseAtOnceAndLaterClientsAreServed)
{
    ServerLimits limits;
    limits.maxConnections = 4;
    Fixture f(limits);
    std::vector<std::unique_ptr<HandClient>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<HandClient>(f.server.port()));
    }
    // Clients 0 to 3 fill the four places, so 4 to 9 are the ones to be closed. Each wait ends as
    // soon as its close arrives.
    for (std::size_t i = 4; i < idle.size(); ++i) {
        EXPECT_TRUE(idle[i]->closedWithin(10s)) << i;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(idle[i]->open()) << i;
    }
    idle.clear();
    // The server notices the closed clients in its own time. Without this wait the later client
    // could still be counted against the cap and be closed.
    ASSERT_TRUE(testing::pollUntil([&] { return f.server.openConnections() == 0; }, [] {}));
    HandClient later(f.server.port());
    ASSERT_TRUE(later.handshake(f.game.known, f.key));
    EXPECT_TRUE(f.echoes(later, {1, 2, 3}));
}

TEST(ServerLimitsTest, TheDefaultCapIsWellUnderTheDescriptorLimit)
{
    Fixture f(ServerLimits{});
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The bound is the smaller of 512 and half the soft limit: a limit of 256 allows at most 128,
    // and an unlimited one still 512.
    EXPECT_LE(f.server.maxConnections(), std::min<rlim_t>(512, limit.rlim_cur / 2));
    EXPECT_GE(f.server.maxConnections(), 1u);
}

// One way to be slow: start brings the client to some stage and returns, after which the test
// sends nothing more.
struct SlowCase {
    const char* name;
    std::function<void(HandClient&)> start;
};

class SlowClientTest : public ::testing::TestWithParam<SlowCase> {};

// Every deadline 300 ms: each slow client is closed, whatever it has started.
TEST_P(SlowClientTest, IsClosedAtItsDeadline)
{
    ServerLimits limits;
    limits.httpRequestTimeout = 300ms;
    limits.handshakeTimeout = 300ms;
    Fixture f(limits);
    HandClient client(f.server.port());
    GetParam().start(client);
    // The 10 s only bound the test on a busy machine; the server's own deadline is far shorter.
    EXPECT_TRUE(client.closedWithin(10s));
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so a caller goes on
// after a failed send.
void sendText(HandClient& client, const std::string& text)
{
    ASSERT_TRUE(client.sendRaw(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Deadlines, SlowClientTest,
    ::testing::Values(SlowCase{"silentConnection", [](HandClient&) {}},
                      SlowCase{"headerCutShort",
                               [](HandClient& c) { sendText(c, "GET /config/x HTTP/1.1\r\nHost: h\r\n"); }},
                      SlowCase{"bodyNeverFinished",
                               [](HandClient& c) {
                                   // Three of the 100 announced bytes arrive, so the server is
                                   // left waiting for 97 more.
                                   sendText(c,
                                            "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\nabc");
                               }},
                      // The deadline counts from the request's start, not from its last byte.
                      SlowCase{"headerTrickledAByteAtATime",
                               [](HandClient& c) {
                                   const std::string text =
                                       "GET /config/client-d-.cfg HTTP/1.1\r\nHost: 127.0.0.1\r\n";
                                   std::size_t sent = 0;
                                   // closedWithin also serves as the pause between bytes. Sending
                                   // all 53 characters would take over 5 s, so a deadline that
                                   // started again with each byte would let the loop reach the end
                                   // of the text.
                                   while (sent < text.size() && !c.closedWithin(100ms)) {
                                       sendText(c, text.substr(sent++, 1));
                                   }
                                   // Bytes left over show that the close ended the loop.
                                   EXPECT_LT(sent, text.size());
                               }},
                      SlowCase{"upgradeWithHelloUnread", [](HandClient& c) { EXPECT_EQ(c.upgrade(), 101); }},
                      SlowCase{"helloWithoutAnswer",
                               [](HandClient& c) {
                                   EXPECT_EQ(c.upgrade(), 101);
                                   EXPECT_TRUE(c.hello());
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLimitsTest, AnAdmittedSocketIdlePastEveryDeadlineStaysOpen)
{
    ServerLimits limits;
    limits.httpRequestTimeout = 200ms;
    limits.handshakeTimeout = 200ms;
    limits.writeTimeout = 200ms;
    Fixture f(limits);
    HandClient player(f.server.port());
    ASSERT_TRUE(player.handshake(f.game.known, f.key));
    // 1500 ms is more than seven times each deadline, so one still armed after admission would
    // have fired.
    EXPECT_FALSE(player.closedWithin(1500ms));
    EXPECT_TRUE(f.echoes(player, {4, 5}));
}

// One message that must be refused while still arriving; admitted tells whether the handshake is
// completed before it is sent.
struct OversizeCase {
    const char* name;
    bool admitted;
    Bytes first;
    // Sent again and again after the first, up to 15 MiB in all, until the server closes.
    Bytes next;
};

class OversizeMessageTest : public ::testing::TestWithParam<OversizeCase> {};

TEST_P(OversizeMessageTest, ClosesTheSocketBeforeTheMessageIsComplete)
{
    Fixture f(ServerLimits{});
    HandClient client(f.server.port());
    if (GetParam().admitted) {
        ASSERT_TRUE(client.handshake(f.game.known, f.key));
    } else {
        ASSERT_EQ(client.upgrade(), 101);
        ASSERT_TRUE(client.hello());
    }
    // Counts the bytes sent, frame headers included. If the server never closed, the loop would
    // run until 15 MiB were sent and the last check would fail.
    std::size_t sent = 0;
    if (client.sendRaw(GetParam().first)) {
        sent = GetParam().first.size();
        while (sent < 15 * MIB && client.open() && client.sendRaw(GetParam().next)) {
            sent += GetParam().next.size();
        }
    }
    EXPECT_TRUE(client.closedWithin(10s));
    EXPECT_LT(sent, 15 * MIB);
}

// The first case announces 15 MiB and streams it in 64 KiB pieces. The second never sets FIN, so
// each fragment stays small and only their sum grows. The third sends whole messages of 52 bytes.
// The fourth announces one byte over 16 MiB, which the 15 MiB sent at most can never complete.
INSTANTIATE_TEST_SUITE_P(Limits, OversizeMessageTest,
                         ::testing::Values(OversizeCase{"frameOf15MiBBeforeTheAnswer", false,
                                                        frameHeader(true, 2, 15 * MIB), Bytes(64 * 1024, 0)},
                                           OversizeCase{"smallFragmentsPastTheAnswersSize", false,
                                                        frame(false, 2, 16), frame(false, 0, 16)},
                                           OversizeCase{"messagesOneByteLongerThanTheAnswer", false,
                                                        frame(true, 2, 52), frame(true, 2, 52)},
                                           OversizeCase{"frameOverTheLimitOnceAdmitted", true,
                                                        frameHeader(true, 2, 16 * MIB + 1),
                                                        Bytes(64 * 1024, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLimitsTest, OnceAdmittedAMessageOfSeveralMiBIsServed)
{
    Fixture f(ServerLimits{});
    HandClient player(f.server.port());
    ASSERT_TRUE(player.handshake(f.game.known, f.key));
    // The counterpart of the oversize cases: admission raises the limit, so 3 MiB pass in both
    // directions.
    EXPECT_TRUE(f.echoes(player, Bytes(3 * MIB, 0x61)));
}

TEST(ServerLimitsTest, AnAnswerReplayedOnAnotherConnectionIsRefused)
{
    Fixture f(ServerLimits{});
    HandClient first(f.server.port());
    ASSERT_EQ(first.upgrade(), 101);
    const auto nonce = first.hello();
    ASSERT_TRUE(nonce);
    // The MAC covers the nonce of the first connection, so it cannot match the nonce that the
    // second one was given.
    const auto answer =
        native::ws::encodeAnswer({f.game.known, native::ws::handshakeMac(f.key, *nonce, f.game.known)});
    HandClient replay(f.server.port());
    ASSERT_EQ(replay.upgrade(), 101);
    ASSERT_TRUE(replay.hello());
    ASSERT_TRUE(replay.send(answer));
    const auto result = replay.receive();
    ASSERT_TRUE(result);
    EXPECT_FALSE(native::ws::decodeResult(*result)->accepted);
    EXPECT_TRUE(replay.closedWithin(10s));
    // The refusal elsewhere must not use up the first connection's nonce: the same answer is still
    // good here.
    ASSERT_TRUE(first.send(answer));
    // The result has to be read first, or echoes would take it for the echo.
    ASSERT_TRUE(first.receive());
    EXPECT_TRUE(f.echoes(first, {7}));
}

TEST(ServerLimitsTest, UpgradesOnlyOnTheGamePath)
{
    Fixture f(ServerLimits{}, "/play");
    // The first element names its type so that the braced ones convert to the same pair. The path
    // must match as a whole, without its query: "/play/x" is refused and "/play?v=1" accepted.
    for (const auto& [path, status] :
         {std::pair{"/game", 404}, {"/play/x", 404}, {"/", 404}, {"/play?v=1", 101}}) {
        HandClient client(f.server.port(), {0, path});
        EXPECT_EQ(client.upgrade(), status) << path;
    }
    HandClient player(f.server.port(), {0, "/play"});
    ASSERT_TRUE(player.handshake(f.game.known, f.key));
    EXPECT_TRUE(f.echoes(player, {9}));
}

// The executable under a descriptor limit of 40, with no cap of its own below it: the idle
// connections past the limit wait unaccepted, and once they are gone a new client is served, and
// another after the last one has left.
TEST(ServerLimitsTest, OutOfDescriptorsTheExecutableGoesOnAndNeverEndsByItself)
{
    test::DevserverProcess server(VESK_DEVSERVER_BIN, {}, {"--key", "0aff10", "--max-connections", "1000"});
    const std::vector<std::uint8_t> key{0x0a, 0xff, 0x10};
    // A full round trip on a connection of its own, closed on return. The expected reply is an
    // error message, which still proves that the request was decoded and answered.
    const auto served = [&] {
        HandClient fresh(server.port());
        return fresh.handshake({}, key) && fresh.sendRequest(1, data::CmdGetUserStatus{}) &&
               as<data::CmdErrorSessionInvalid>(fresh.receiveReply()) != nullptr;
    };
    // Shows that the setup works before the limit drops, so that a later failure points to the
    // limit.
    ASSERT_TRUE(served());
    ASSERT_TRUE(server.limitDescriptors(40));
    {
        std::vector<std::unique_ptr<HandClient>> idle;
        // The kernel completes a connection before the server accepts it, so these connects can
        // succeed beyond the 40 descriptors.
        for (int i = 0; i < 80; ++i) {
            idle.push_back(std::make_unique<HandClient>(server.port()));
        }
        // Waits while the idle clients are still held; leaving the block first could free
        // descriptors before an accept had failed.
        ASSERT_TRUE(testing::pollUntil(
            [&] { return server.log().find("accept failed") != std::string::npos; }, [] {}));
    }
    EXPECT_TRUE(served()) << server.log();
    EXPECT_TRUE(served()) << "after the last client had left";
    EXPECT_TRUE(server.running());
    EXPECT_NE(server.log().find("accept failed (Too many open files)"), std::string::npos) << server.log();
}

} // namespace
} // namespace vesk::devserver
