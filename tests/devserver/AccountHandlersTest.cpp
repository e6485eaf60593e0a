/*
 * Drives sign-up and game start on a running development server, through client connections that
 * each act as one device. The fixture starts a new server for each test, so players never carry
 * over. A device first registers a player and then starts the game; until that start succeeds,
 * another sign-up rewrites the same player. Admin requests over HTTP force refusals, and the
 * server's player store is read directly to confirm what was kept.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include <gtest/gtest.h>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;
using test::httpGet;

// Devices differ in the last byte alone. The fixed bytes contain hex letters such as AB and CD,
// without which the lower case check further down would prove nothing.
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0x5A, last};
}

// Gives null when the reply is of another type, so a result that is dereferenced directly relies
// on the expected type having arrived.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

CmdPlayerRegister signUp(String name, String nickname, Uint month, Uint day, Uint platform = 1)
{
    CmdPlayerRegister request;
    request.name = std::move(name);
    request.nickname = std::move(nickname);
    request.birthmonth = month;
    request.birthday = day;
    request.platform = platform;
    return request;
}

// The device in the request is chosen apart from the connection, which lets a test send another
// device's id.
CmdGameStart gameStart(std::uint8_t device, Uint platform = 1)
{
    CmdGameStart request;
    request.uiid = uidText(uiid(device));
    request.platform = platform;
    return request;
}

class AccountHandlersTest : public ::testing::Test {
protected:
    AccountHandlersTest()
    {
        DevServerOptions o;
        o.keyHex = "0aff10";
        // The tests call the /_admin paths to force replies, so the admin option has to be on.
        o.admin = true;
        server = std::make_unique<DevServer>(o);
        server->start();
    }

    DevClient connect(std::uint8_t device) { return DevClient(server->port(), uiid(device), server->key()); }

    // A reply of another type becomes 99, a value no test expects, so the comparison fails instead
    // of dereferencing null.
    Uint registerStatus(DevClient& client, const CmdPlayerRegister& request)
    {
        const auto resp = as<CmdPlayerRegisterResp>(client.call(request));
        return resp ? resp->status : 99;
    }

    std::unique_ptr<DevServer> server;
};

TEST_F(AccountHandlersTest, SignUpIsJudgedByItsValues)
{
    // Status 0 accepts, 1 rejects a bad value and 2 rejects a forbidden word, which is found in
    // either case, in full-width letters and inside longer text. A name may have five UTF-16 units
    // and a nickname eight; 𠮷 takes two units, so two of them plus a letter make five. No year is
    // sent, which is why 29 February passes.
    const struct {
        String name;
        String nickname;
        Uint month;
        Uint day;
        Uint platform;
        Uint status;
    } cases[] = {
        {"花子", "はなこ", 2, 29, 1, 0},
        {"ABCDE", "12345678", 12, 31, 0, 0},
        {"𠮷𠮷a", "n", 4, 30, 1, 0}, // 5 UTF-16 units
        {"花子", "はなこ", 2, 30, 1, 1},
        {"花子", "はなこ", 4, 31, 1, 1},
        {"花子", "はなこ", 0, 1, 1, 1},
        {"花子", "はなこ", 13, 1, 1, 1},
        {"花子", "はなこ", 1, 0, 1, 1},
        {"花子", "はなこ", 1, 1, 2, 1},
        {"", "はなこ", 1, 1, 1, 1},
        {"花子", "", 1, 1, 1, 1},
        {std::nullopt, "はなこ", 1, 1, 1, 1},
        {"ABCDEF", "n", 1, 1, 1, 1},
        {"𠮷𠮷𠮷", "n", 1, 1, 1, 1}, // 6 UTF-16 units
        {"n", "123456789", 1, 1, 1, 1},
        {"a\nb", "n", 1, 1, 1, 1},
        {"n", "a\u0085b", 1, 1, 1, 1},
        {"\xFF", "n", 1, 1, 1, 1},
        {"NGwd", "n", 1, 1, 1, 2},
        {"ｎｇｗｄ", "n", 1, 1, 1, 2},
        {"n", "xＮＧＷＤx", 1, 1, 1, 2},
        {"n", "仮の禁止語", 1, 1, 1, 2},
    };
    std::uint8_t device = 0x10;
    for (const auto& c : cases) {
        // Each row needs its own device, because a second sign-up from the same one would update
        // the existing player and spoil the count.
        auto client = connect(device++);
        EXPECT_EQ(registerStatus(client, signUp(c.name, c.nickname, c.month, c.day, c.platform)), c.status)
            << c.name.value_or("null") << " / " << c.nickname.value_or("null") << " " << c.month << "/"
            << c.day << " platform " << c.platform;
    }
    // Three rows expect status 0, so the rejected ones must have left no player behind.
    EXPECT_EQ(server->players().count(), 3);
}

TEST_F(AccountHandlersTest, SignUpsBeforeTheFirstGameStartUpdateOnePlayer)
{
    auto client = connect(0x01);
    const auto first = as<CmdPlayerRegisterResp>(client.call(signUp("花子", "はな", 2, 29)));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 0u);

    // The next game start is refused once. That keeps the player unstarted, which is what allows
    // the second sign-up to replace the data.
    httpGet(server->port(), "/_admin/refuse-game-start?count=1");
    EXPECT_EQ(as<CmdGameStartResp>(client.call(gameStart(0x01)))->status, 1u);
    EXPECT_EQ(registerStatus(client, signUp("桜", "さくら", 3, 3)), 0u);

    const auto started = as<CmdGameStartResp>(client.call(gameStart(0x01)));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->status, 0u);
    // The id is still that of the first sign-up, while the name is that of the second.
    EXPECT_EQ(started->playerId, first->playerId);
    EXPECT_EQ(started->name, "桜");
    EXPECT_EQ(server->players().count(), 1);
    const auto player = server->players().find(static_cast<std::int64_t>(first->playerId));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->nickname, "さくら");
    EXPECT_EQ(player->givenName, "桜");
    EXPECT_EQ(player->birthMonth, 3);
    EXPECT_EQ(player->birthDay, 3);
    EXPECT_EQ(player->characters.size(), 6u);

    // Once the game has started, a sign-up is refused and no longer overwrites the player.
    EXPECT_EQ(registerStatus(client, signUp("再", "再", 1, 1)), 1u) << "a started player stays";
    // A new connection from the same device is answered with the player id as decimal text.
    EXPECT_EQ(connect(0x01).handshake(), std::to_string(static_cast<std::int64_t>(first->playerId)));
}

TEST_F(AccountHandlersTest, GameStartNeedsThisDevicesUpperCaseIdAndAPlayer)
{
    auto client = connect(0x02);
    EXPECT_EQ(as<CmdGameStartResp>(client.call(gameStart(0x02)))->status, 1u) << "no player yet";
    ASSERT_EQ(registerStatus(client, signUp("花子", "はな", 1, 1)), 0u);
    auto lower = gameStart(0x02);
    for (auto& c : *lower.uiid) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(as<CmdGameStartResp>(client.call(lower))->status, 1u);
    // Platform 2 is refused but 0 is accepted below, even though the player signed up with
    // platform 1.
    EXPECT_EQ(as<CmdGameStartResp>(client.call(gameStart(0x02, 2)))->status, 1u);
    // The id of device 3 arrives over the connection of device 2 and must be refused.
    EXPECT_EQ(as<CmdGameStartResp>(client.call(gameStart(0x03)))->status, 1u);
    EXPECT_EQ(as<CmdGameStartResp>(client.call(gameStart(0x02, 0)))->status, 0u);
}

TEST_F(AccountHandlersTest, ForcedRegisterStatusRegistersNothing)
{
    auto client = connect(0x04);
    // The forced status applies to one reply. The same valid sign-up is refused without creating a
    // player and then succeeds when repeated.
    ASSERT_EQ(httpGet(server->port(), "/_admin/register-status?status=2&count=1").status, 200);
    EXPECT_EQ(registerStatus(client, signUp("花子", "はな", 1, 1)), 2u);
    EXPECT_EQ(server->players().count(), 0);
    EXPECT_EQ(registerStatus(client, signUp("花子", "はな", 1, 1)), 0u);
    EXPECT_EQ(server->players().count(), 1);
}

} // namespace
} // namespace vesk::devserver
