/*
 * Connects the real client transport, BeastWsContext, to an in-process server and checks both ends
 * together. The client tells its progress through a StatusQueue, which the tests read report by
 * report, so the order of reports is part of what they check. A received message is announced
 * there with a handle, and wsRecv then fetches it.
 */
#include "devserver/net/Server.hpp"
#include "devserver/support/EchoGame.hpp"
#include "native/common/StatusQueue.hpp"
#include "native/nativeutil/ws/BeastWsContext.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vesk::devserver {
namespace {

using native::StatusReport;
using native::ws::Frame;
using test::EchoGame;

// Waits (bounded, on real sockets) for the next report of the "ws" context.
StatusReport nextReport(native::StatusQueue& queue)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto report = queue.tryPop()) {
            return *report;
        }
        std::this_thread::yield();
    }
    // A timeout comes back as an ordinary report, so the caller's comparison fails and shows the
    // code instead of hanging.
    return {"ws", "TIMEOUT", ""};
}

struct Fixture {
    EchoGame game;
    std::vector<std::uint8_t> key{0x0a, 0xff, 0x10};
    // Takes a pointer to game, so it must come after it and be destroyed first.
    Server server{ServerOptions{0, key, {}, &game}};
    native::StatusQueue queue;
    // Built from queue, which therefore has to be declared above it.
    native::ws::BeastWsContext client{queue};

    Fixture() { server.start(); }
    native::ws::WsTarget target() const { return {"127.0.0.1", server.port(), "/game"}; }
};

TEST(ServerSocketTest, HandshakeThenRequestAndReply)
{
    Fixture f;
    // Set before connecting: EchoGame gives "42" only to this device and "0" to others, so the id
    // below proves that the device's bytes arrived intact.
    f.game.known[0] = 9;
    ASSERT_EQ(f.client.wsInit(f.game.known, f.target(), f.key), 0);
    EXPECT_EQ(nextReport(f.queue).code, "HANDSHAKE_SEND");
    const auto id = nextReport(f.queue);
    EXPECT_EQ(id.code, "HANDSHAKE_PLAYER_ID");
    EXPECT_EQ(id.level, "42");
    EXPECT_EQ(nextReport(f.queue).code, "SEND");

    const std::vector<std::uint8_t> body{0x0a, 0x0b};
    ASSERT_EQ(f.client.wsSend(5, 50000, body), native::ws::SEND_QUEUED);
    EXPECT_EQ(nextReport(f.queue).code, "SEND");
    const auto received = nextReport(f.queue);
    ASSERT_EQ(received.code, "RECEIVE");
    Frame frame;
    ASSERT_EQ(f.client.wsRecv(std::stoi(received.level), frame), 0);
    EXPECT_EQ(frame.seq, 5);
    EXPECT_EQ(frame.no, 50000);
    EXPECT_EQ(frame.body, body);
    // The first wsRecv used up the handle, so a second one must fail.
    EXPECT_LT(f.client.wsRecv(std::stoi(received.level), frame), 0);
}

TEST(ServerSocketTest, WrongKeyIsRefusedWithHandshakeErrorAlone)
{
    Fixture f;
    const std::vector<std::uint8_t> wrong{0x01};
    ASSERT_EQ(f.client.wsInit(f.game.known, f.target(), wrong), 0);
    EXPECT_EQ(nextReport(f.queue).code, "HANDSHAKE_SEND");
    EXPECT_EQ(nextReport(f.queue).code, "HANDSHAKE_ERROR");
    EXPECT_EQ(f.client.wsSend(1, 1, {}), native::ws::SEND_FAILED);
}

TEST(ServerSocketTest, ServerCloseIsReportedAndReconnectHandshakesAgain)
{
    Fixture f;
    ASSERT_EQ(f.client.wsInit(f.game.known, f.target(), f.key), 0);
    for (const char* code : {"HANDSHAKE_SEND", "HANDSHAKE_PLAYER_ID", "SEND"}) {
        EXPECT_EQ(nextReport(f.queue).code, code);
    }
    EXPECT_EQ(f.client.wsReconnect(), 0); // a live connection is kept, nothing reported
    f.server.closeAllSockets();
    const auto lost = nextReport(f.queue).code;
    // The same close can reach the client as an orderly end or as a broken connection, so both
    // codes pass.
    EXPECT_TRUE(lost == "PEER_INITIATED_CLOSE" || lost == "CONNECTION_ERROR") << lost;
    // A lost connection is reported once, with nothing queued behind it that the reconnect's
    // reports could be confused with.
    EXPECT_EQ(f.queue.size(), 0u);
    EXPECT_EQ(f.client.wsReconnect(), 0);
    for (const char* code : {"HANDSHAKE_SEND", "HANDSHAKE_PLAYER_ID", "SEND"}) {
        EXPECT_EQ(nextReport(f.queue).code, code);
    }
}

} // namespace
} // namespace vesk::devserver
