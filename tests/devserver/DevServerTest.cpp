/*
 * Runs a whole development server inside the test process and talks to it as a game client and
 * over HTTP. Each test builds its options from the shared seed, starts a server on a port it reads
 * back, and connects clients whose device id decides which player they are. The admin paths change
 * the server's state between calls, such as its clock, injected replies or maintenance, so the
 * order of calls within a test matters. Servers use an in-memory database by default; the restart
 * test passes a file so that a second server can find what the first one stored.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/net/ConfigBody.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;
using test::httpGet;

// Ids follow the order of this list: Alpha becomes player 1 and Beta player 2, which the
// handshakes and lookups rely on. Alpha is 2 short of her maximum stamina, which leaves room for
// the recovery test.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Alpha", "nickname": "A", "rank": 3,
   "jewels": 50, "golds": 900, "stamina": 10, "maxStamina": 12,
   "characters": [{"characterId": 1, "name": "One", "level": 2, "costumeId": 11},
                  {"characterId": 2, "name": "Two"}]},
  {"uiid": "0123abcd-0000-4000-8000-0000000000ff", "name": "Beta", "jewels": 5}]})";

// Only the last byte varies: 0x0f is Alpha's device and 0xff is Beta's, while any other value
// belongs to no seeded player.
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

// The costume that Alpha's first character wears.
const std::string GAME_DATA = R"({"costumes": [
  {"id": 11, "characterId": 1, "position": 9, "imgFileName1": "c01_up_001", "imgFileName2": "c01_under_001",
   "assistEffects": [2, 5]}]})";

// The defaults give a separate in-memory database, a fixed key and the admin paths switched on. A
// test changes the returned copy before it builds the server.
DevServerOptions options(const std::string& db = ":memory:")
{
    DevServerOptions o;
    o.dbPath = db;
    o.seedJson = SEED;
    o.gameDataJson = GAME_DATA;
    o.keyHex = "0aff10";
    o.admin = true;
    return o;
}

// Null when the reply is missing or of another class, so checking the result also checks which
// command was answered.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

// The handshake answers the player's id as text, "0" for a device without a player, and an error
// when the client uses another key than the server's.
TEST(DevServerTest, HandshakeGivesTheDevicePlayerOrZero)
{
    DevServer server(options());
    server.start();
    EXPECT_EQ(DevClient(server.port(), uiid(0x0f), server.key()).handshake(), "1");
    EXPECT_EQ(DevClient(server.port(), uiid(0x33), server.key()).handshake(), "0");
    EXPECT_EQ(DevClient(server.port(), uiid(0x0f), {0x01}).handshake(), "HANDSHAKE_ERROR 0");
}

// All cases go over Alpha's connection. The last one names Beta's id, which exists but belongs to
// another device, and is refused with the same status as the wrong platform.
TEST(DevServerTest, GameStartChecksTheDeviceAndPlatform)
{
    DevServer server(options());
    server.start();
    DevClient client(server.port(), uiid(0x0f), server.key());
    const struct {
        const char* uiid;
        Uint platform;
        Uint status;
    } cases[] = {
        {"0123ABCD-0000-4000-8000-00000000000F", 0, 0},
        {"0123ABCD-0000-4000-8000-00000000000F", 2, 1},
        {"0123ABCD-0000-4000-8000-0000000000FF", 1, 1}, // another device's id
    };
    for (const auto& c : cases) {
        CmdGameStart start;
        start.uiid = c.uiid;
        start.platform = c.platform;
        const auto resp = as<CmdGameStartResp>(client.call(start));
        ASSERT_TRUE(resp) << c.uiid;
        EXPECT_EQ(resp->status, c.status) << c.uiid << " " << c.platform;
    }
}

// The second argument of `call` sends the body under another command number, here 50000 with the
// class of CmdGetUserStatus. The error names the number that was sent, not the one the class
// stands for.
TEST(DevServerTest, RefusesMismatchedClassesAndDevicesWithoutPlayer)
{
    DevServer server(options());
    server.start();
    DevClient stranger(server.port(), uiid(0x44), server.key());
    EXPECT_TRUE(as<CmdErrorSessionInvalid>(stranger.call(CmdGetUserStatus{})));
    DevClient player(server.port(), uiid(0x0f), server.key());
    const auto mismatch = as<CmdErrorOnServer>(player.call(CmdGetUserStatus{}, 50000));
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->requestedCommandNo, 50000u);
    EXPECT_TRUE(as<CmdErrorOnServer>(player.call(CmdGetDeviceToken{}))) << "no handler";
}

// Alpha has 10 of 12 stamina and one point returns every 300000 ms. The test moves the server's
// clock instead of waiting.
TEST(DevServerTest, StaminaRecoversOnTheServerClockUpToTheMaximum)
{
    DevServer server(options());
    server.start();
    DevClient client(server.port(), uiid(0x0f), server.key());
    auto status = as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{}));
    ASSERT_TRUE(status && status->userStatus);
    EXPECT_EQ(status->userStatus->stamina, 10u);
    // The time runs until stamina is full: two missing points make 600000 ms, less what has passed
    // since the seed. The lower bound leaves room for a slow machine.
    EXPECT_GT(status->userStatus->timeToRecover, 300000.0);
    EXPECT_LE(status->userStatus->timeToRecover, 600000.0);
    EXPECT_EQ(httpGet(server.port(), "/_admin/clock?offsetMs=300000").status, 200);
    status = as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{}));
    EXPECT_EQ(status->userStatus->stamina, 11u);
    // 3000000 ms would be worth ten points, but recovery stops at the maximum of 12 and no time is
    // left to wait.
    httpGet(server.port(), "/_admin/clock?offsetMs=3000000");
    status = as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{}));
    EXPECT_EQ(status->userStatus->stamina, 12u);
    EXPECT_EQ(status->userStatus->timeToRecover, 0.0);

    const auto info = as<CmdGetPlayerInfoResp>(client.call(CmdGetPlayerInfo{}));
    ASSERT_TRUE(info && info->userStatus);
    EXPECT_EQ(info->playerId, 1.0);
    EXPECT_EQ(info->userStatus->golds, 900u);
    const auto chars = as<CmdGetCharacterListResp>(client.call(CmdGetCharacterList{}));
    ASSERT_TRUE(chars && chars->characterList);
    ASSERT_EQ(chars->characterList->size(), 2u);
    // The seed gives only costume id 11; the position, the images and the effects are filled in
    // from GAME_DATA.
    const auto& worn = *(*chars->characterList)[0]->costume->costumeList->at(0);
    EXPECT_EQ(std::tuple(worn.costumeId, worn.position, worn.imgFileName1, worn.imgFileName2, worn.isWorn),
              std::tuple(11u, 9u, std::optional<std::string>("c01_up_001"),
                         std::optional<std::string>("c01_under_001"), true));
    EXPECT_EQ(worn.assistEffects, (std::vector<std::int32_t>{2, 5}));
}

TEST(DevServerTest, StoresReadOnTheServerThreadAnswerTheirRowsWhileItServesAPlayer)
{
    DevServer server(options());
    server.start();
    // Written by the player thread and read by the test thread, hence atomic.
    std::atomic<bool> done = false;
    std::thread player([&] {
        DevClient client(server.port(), uiid(0x0f), server.key());
        // The checks in this thread must not be ASSERTs: those would return from the lambda before
        // `done` is set and leave the loop below spinning.
        for (int i = 0; i < 200; ++i) {
            const auto status = as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{}));
            EXPECT_TRUE(status && status->userStatus) << i;
        }
        done = true;
    });
    // Each command reads Alpha's row through the same cached statements.
    while (!done) {
        std::optional<PlayerRow> beta;
        // Runs the lookup on the server's thread. `beta` is a local captured by reference and read
        // on the next line, so this relies on `sync` returning only after the lambda has run.
        server.server().sync([&] { beta = server.players().find(2); });
        if (!beta || beta->name != "Beta") {
            ADD_FAILURE() << "read " << (beta ? beta->name : "nothing") << " for Beta";
            // Leaves only the loop, so the thread is still joined; destroying a joinable
            // std::thread ends the process.
            break;
        }
    }
    player.join();
}

// With count=1 the injected reply replaces one answer and the next request is served normally.
// Maintenance stays on until it is switched off, and its message arrives URL-decoded.
TEST(DevServerTest, InjectedErrorRepliesAndMaintenance)
{
    DevServer server(options());
    server.start();
    DevClient client(server.port(), uiid(0x0f), server.key());
    httpGet(server.port(), "/_admin/fault?cmd=50100&reply=990401&count=1");
    EXPECT_TRUE(as<CmdErrorStatusMismatch>(client.call(CmdGetUserStatus{})));
    EXPECT_TRUE(as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{})));
    httpGet(server.port(), "/_admin/maintenance?on=1&message=closed%20today");
    const auto maintenance = as<CmdServerMaintenance>(client.call(CmdGetUserStatus{}));
    ASSERT_TRUE(maintenance);
    EXPECT_EQ(maintenance->message, "closed today");
}

TEST(DevServerTest, RestartKeepsPlayersAndKeyAndDevicesStayApart)
{
    testing::TempDirectory dir;
    std::filesystem::create_directories(dir.path());
    const auto db = (dir.path() / "state.db").string();
    std::vector<std::uint8_t> key;
    {
        // Without a given key the server makes one of 32 bytes. The inner scope destroys this
        // server before a second one opens the same file.
        auto o = options(db);
        o.keyHex.reset();
        DevServer server(o);
        key = server.key();
        EXPECT_EQ(key.size(), 32u);
        // The file carries the key over to the next server, so the group must not be able to read
        // it.
        EXPECT_EQ(std::filesystem::status(db).permissions() & std::filesystem::perms::group_read,
                  std::filesystem::perms::none);
    }
    // The seed is passed again along with the existing file, and the players still keep their ids
    // and jewels.
    auto o = options(db);
    o.keyHex.reset();
    DevServer server(o);
    EXPECT_EQ(server.key(), key);
    server.start();
    DevClient alpha(server.port(), uiid(0x0f), key);
    DevClient beta(server.port(), uiid(0xff), key);
    EXPECT_EQ(alpha.handshake(), "1");
    EXPECT_EQ(beta.handshake(), "2");
    EXPECT_EQ(as<CmdGetUserStatusResp>(alpha.call(CmdGetUserStatus{}))->userStatus->jewels, 50u);
    EXPECT_EQ(as<CmdGetUserStatusResp>(beta.call(CmdGetUserStatus{}))->userStatus->jewels, 5u);
}

TEST(DevServerTest, ConfigurationIsServedWithETagAndFaults)
{
    auto o = options();
    o.configXml =
        R"(<config><app version="2.0.1" href=""/><respack><base>http://x/</base><versions/></respack></config>)";
    DevServer server(o);
    server.start();
    // The version 2.0.1 of the configuration appears in the file name with underscores.
    const auto name = std::string(ConfigService::PREFIX) + "client-d-2_0_1.cfg";
    const auto ok = httpGet(server.port(), name);
    ASSERT_EQ(ok.status, 200);
    const std::vector<std::uint8_t> body(ok.body.begin(), ok.body.end());
    ASSERT_TRUE(net::ConfigBody::checksumMatches(body));
    // The first four bytes of the body are the checksum and the compressed XML follows. The key
    // and the port are not in configXml above; the server adds them.
    const auto xml = net::ConfigBody::decompress(std::span(body).subspan(4));
    EXPECT_NE(xml.find("<pkey>0aff10</pkey>"), std::string::npos);
    EXPECT_NE(xml.find("<port>" + std::to_string(server.port()) + "</port>"), std::string::npos);

    EXPECT_EQ(httpGet(server.port(), name, {{"If-None-Match", ok.headers.at("etag")}}).status, 304);
    // Both requests so far count, the full answer and the 304, and the stats keep the tag that the
    // second one sent.
    EXPECT_EQ(httpGet(server.port(), "/_admin/stats?name=client-d-2_0_1.cfg").body,
              "{\"requests\":2,\"lastIfNoneMatch\":\"" + ok.headers.at("etag") + "\"}");
    EXPECT_EQ(httpGet(server.port(), std::string(ConfigService::PREFIX) + "client-d-.cfg").status, 200);
    EXPECT_EQ(httpGet(server.port(), std::string(ConfigService::PREFIX) + "client-d-1_0_0.cfg").status, 404);
    EXPECT_EQ(server.config().requestCount("client-d-1_0_0.cfg"), 0) << "names not served are not counted";

    // A set status lasts until it is set back to 200, which has to happen before the tampered body
    // can be fetched.
    httpGet(server.port(), "/_admin/config-status?name=client-d-2_0_1.cfg&status=503");
    EXPECT_EQ(httpGet(server.port(), name).status, 503);
    httpGet(server.port(), "/_admin/config-status?name=client-d-2_0_1.cfg&status=200");
    httpGet(server.port(), "/_admin/config-tamper?name=client-d-2_0_1.cfg");
    const auto tampered = httpGet(server.port(), name);
    EXPECT_FALSE(net::ConfigBody::checksumMatches(
        std::vector<std::uint8_t>(tampered.body.begin(), tampered.body.end())));
}

// The path that switches maintenance on elsewhere in these tests is not found when `admin` is
// false.
TEST(DevServerTest, AdminIsOffUnlessAskedFor)
{
    auto o = options();
    o.admin = false;
    DevServer server(o);
    server.start();
    EXPECT_EQ(httpGet(server.port(), "/_admin/maintenance?on=1").status, 404);
}

} // namespace
} // namespace vesk::devserver
