/*
 * Runs a real server against clients that ask for much, read nothing or send text meant to spoil
 * the log, and checks that a well-behaved client is still answered. The fixture starts one server
 * per test with the limits that test needs, then connects hand-driven clients through it. Replies
 * are made large, about 32 KB, so that a client that does not read soon fills the kernel's buffers
 * and the rest piles up in the server. One test sets the limits so that the unsent bytes decide,
 * another so that the write deadline does.
 */
#include "devserver/DevServer.hpp"
#include "devserver/game/RequestLimits.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/HandClient.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk::devserver {
namespace {

using namespace std::chrono_literals;
using namespace vesk::data;
using test::as;
using test::HandClient;
using test::testDevice;

// The last bytes 0f, 1f and 2f are the values the tests pass to testDevice, so each client logs in
// as one of these players.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Holder"},
  {"uiid": "0123abcd-0000-4000-8000-00000000001f", "name": "Stalled"},
  {"uiid": "0123abcd-0000-4000-8000-00000000002f", "name": "Bystander"}]})";

// Eight items with captions of 4,000 bytes each, so that a request for all of them is answered
// with about 32 KB.
std::string gameData()
{
    std::string items;
    for (int id = 1; id <= 8; ++id) {
        // The comma goes before every item but the first. The caption letter follows the id, so
        // item 1 is filled with b and item 8 with i, which shows which item a reply carries.
        items += std::string(id > 1 ? "," : "") + R"({"itemId": )" + std::to_string(id) +
                 R"(, "caption": ")" + std::string(4000, static_cast<char>('a' + id)) + "\"}";
    }
    return R"({"items": [)" + items + "]}";
}

// Ids run from 1 to 8 and start over, so any count names only items that exist: a count of 10
// gives 1 to 8, then 1 and 2.
CmdGetSpecifiedItems itemsRequest(std::size_t count)
{
    CmdGetSpecifiedItems request;
    // The list is optional, so it must be created before anything is pushed; a count of 0 then
    // sends an empty list, not an absent one.
    request.itemIds.emplace();
    for (std::size_t i = 0; i < count; ++i) {
        request.itemIds->push_back(static_cast<Uint>(i % 8 + 1));
    }
    return request;
}

class HostileClientsTest : public ::testing::Test {
protected:
    // Must run before player(), which reads the port and key of the server created here.
    void start(const ServerLimits& limits)
    {
        DevServerOptions o;
        o.seedJson = SEED;
        o.gameDataJson = gameData();
        o.keyHex = "0aff10";
        o.limits = limits;
        server_ = std::make_unique<DevServer>(o);
        server_->start();
    }
    [[nodiscard]] std::unique_ptr<HandClient> player(std::uint8_t device, int receiveBuffer = 0) const
    {
        auto client =
            std::make_unique<HandClient>(server_->port(), HandClient::Options{receiveBuffer, "/game"});
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the test goes on with the client even after a failed handshake.
        EXPECT_TRUE(client->handshake(testDevice(device), server_->key()));
        return client;
    }
    // Bytes the kernel may hold between the devserver and a peer that does not read.
    [[nodiscard]] static std::size_t kernelBuffering()
    {
        std::ifstream in("/proc/sys/net/ipv4/tcp_wmem");
        std::size_t least = 0;
        std::size_t initial = 0;
        // Stays at 4 MiB when the file cannot be opened, since a failed stream leaves the variable
        // alone. The third number read is the largest send buffer; the extra 1 MiB added below
        // leaves room for the receiving side.
        std::size_t most = 4 * 1024 * 1024;
        in >> least >> initial >> most;
        return most + 1024 * 1024;
    }

    // Clients are locals of the test body, so they are gone before the fixture destroys the
    // server.
    std::unique_ptr<DevServer> server_;
};

TEST_F(HostileClientsTest, ABystanderIsAnsweredWhileOneHoldsTheLargestRequestAndAnotherNeverReads)
{
    ServerLimits limits;
    limits.maxUnsentBytes = 256 * 1024;
    limits.writeTimeout = 60s; // the limit, not the deadline, closes the client below
    start(limits);
    const auto holder = player(0x0f);
    const auto stalled = player(0x1f, 4096);
    const auto largest = mostEntries("itemIds");
    ASSERT_TRUE(holder->sendRequest(1, itemsRequest(largest)));
    int sent = 0;
    // Four replies come to about 128 KB, half of the 256 KiB limit, so the client must still be
    // connected at the checks below.
    while (sent < 4) {
        ASSERT_TRUE(stalled->sendRequest(++sent, itemsRequest(8)));
    }

    test::DevClient bystander(server_->port(), testDevice(0x2f), server_->key());
    EXPECT_TRUE(as<CmdGetUserStatusResp>(bystander.call(CmdGetUserStatus{})));
    EXPECT_TRUE(holder->open());
    EXPECT_TRUE(stalled->open());
    // The three are holder, stalled and bystander.
    EXPECT_EQ(server_->server().openConnections(), 3u) << "nobody was closed before the bystander's answer";

    // Enough replies to fill what the kernel holds and pass the limit.
    const int enough = static_cast<int>(kernelBuffering() / 30000) + 100;
    // With the default of 5 MiB, enough is 174 + 100 = 274 replies, or over 8 MB against 5 MiB in
    // the kernel plus 256 KiB in the server. The loop ends early once a send fails, which is
    // expected after the server closes the connection.
    while (sent < enough && stalled->sendRequest(++sent, itemsRequest(8))) {
    }
    EXPECT_TRUE(stalled->closedWithin(10s)) << "the client that does not read was never closed";

    // The holder reads only now, so its large reply had to survive the closing of the other
    // client.
    const auto items = as<CmdGetSpecifiedItemsResp>(holder->receiveReply());
    ASSERT_TRUE(items && items->recoveryItemList);
    EXPECT_EQ(items->recoveryItemList->size(), largest);
    // The last entry is item 8 only if the largest count is a multiple of 8, because the ids
    // repeat in eights.
    EXPECT_EQ(items->recoveryItemList->back()->caption, std::string(4000, 'a' + 8));
    EXPECT_TRUE(as<CmdGetUserStatusResp>(bystander.call(CmdGetUserStatus{})));
}

TEST_F(HostileClientsTest, AClientWhoseReplyWriteStallsIsClosedAtTheWriteDeadline)
{
    ServerLimits limits;
    limits.maxUnsentBytes = 256 * 1024 * 1024; // the deadline, not the limit, closes the client
    limits.writeTimeout = 300ms;
    start(limits);
    const auto stalled = player(0x1f, 4096);
    // Twice what the kernel may hold, for example 174 * 2 = 348 replies or about 11 MB: enough to
    // stall the write, yet far below the 256 MiB limit.
    const int requests = static_cast<int>(kernelBuffering() / 30000) * 2;
    for (int sent = 0; sent < requests && stalled->sendRequest(sent + 1, itemsRequest(8)); ++sent) {
    }
    EXPECT_TRUE(stalled->closedWithin(10s));
    test::DevClient bystander(server_->port(), testDevice(0x2f), server_->key());
    EXPECT_TRUE(as<CmdGetUserStatusResp>(bystander.call(CmdGetUserStatus{})));
}

// An object of a class whose alias would forge a log line and clear the terminal.
native::ws::Bytes forgedRequest()
{
    const std::string alias = "x\ndevserver: forged\x1b[2J\xff";
    // The length byte is the size shifted left by one with the low bit set: 24 bytes give 49. A
    // longer alias must still fit that single byte.
    native::ws::Bytes body{0x0A, 0x03, static_cast<std::uint8_t>(alias.size() << 1 | 1)};
    body.insert(body.end(), alias.begin(), alias.end());
    return native::ws::encodeFrame(1, CmdGetUserStatus::CMD, body);
}

TEST_F(HostileClientsTest, TextFromAClientIsEscapedInTheLog)
{
    start(ServerLimits{});
    const auto client = player(0x0f);
    std::ostringstream log;
    // The server runs in this process, so its log can be caught by swapping the buffer of
    // std::clog. The reply is awaited before the swap is undone, so that the request is handled
    // while the capture is in place.
    auto* const console = std::clog.rdbuf(log.rdbuf());
    const bool sent = client->send(forgedRequest());
    const auto reply = as<CmdErrorOnServer>(client->receiveReply());
    // Must come before the ASSERT below, which returns at once on failure and would leave
    // std::clog pointing at a destroyed buffer.
    std::clog.rdbuf(console);
    ASSERT_TRUE(sent && reply);
    EXPECT_EQ(reply->reason, "undecodable request");
    const auto text = log.str();
    // The one newline allowed is the end of the log line; the one in the alias must appear as a
    // backslash and an n.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("x\\ndevserver: forged\\x1B[2J\\xFF"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace vesk::devserver
