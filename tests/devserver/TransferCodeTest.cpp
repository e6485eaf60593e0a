/*
 * Tests how a player moves from one device to another with a transfer code, over connections to a
 * DevServer started by the test itself. The usual path: a first device signs up, starts the game
 * and asks for a code with some JSON data; a second device then redeems the code and gets the data
 * back. Replies are told apart by message type, then by status, where 0 is success. State lives in
 * the server and its database, so the order of calls matters.
 */
#include "devserver/DevServer.hpp"
#include "devserver/game/TransferCodeStore.hpp"
#include "devserver/support/DevClient.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using nlohmann::json;
using test::DevClient;
using test::httpGet;

constexpr std::int64_t DAY_MS = 24LL * 60 * 60 * 1000;
const std::string FLAGS_AND_SETTING =
    R"({"tutorialFlags":{"home":true,"story":true},"setting":{"bgmVolume":0.2,"seVolume":0,"voiceVolume":1}})";

// Devices differ in the last byte alone, so 0x0A and 0x0B are two devices and reusing a byte means
// the same device again.
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x0E, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0x7C, last};
}

// Gives null when the reply is of another type, so a test can check for an error message and for
// an answer in the same way.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

CmdGetTransferCode askCode(std::optional<std::string> data)
{
    CmdGetTransferCode request;
    request.transferData = std::move(data);
    return request;
}

CmdUseTransferCode useCode(std::string code, Uint platform = 1)
{
    CmdUseTransferCode request;
    request.code = std::move(code);
    request.platform = platform;
    return request;
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TransferCodeTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no player or code carries over. The
    // directory must exist before the server opens state.db in it.
    TransferCodeTest()
    {
        std::filesystem::create_directories(dir.path());
        DevServerOptions o;
        o.dbPath = (dir.path() / "state.db").string();
        o.keyHex = "0aff10";
        o.admin = true;
        server = std::make_unique<DevServer>(o);
        server->start();
    }

    DevClient connect(std::uint8_t device) { return DevClient(server->port(), uiid(device), server->key()); }

    // Signs the device up and starts the game on this connection; answers the player id.
    std::int64_t signUpAndStart(DevClient& client, std::uint8_t device, const std::string& name)
    {
        // Registration binds the device to a player; the game start then gives this connection the
        // session that asking for a code needs.
        CmdPlayerRegister signUp;
        signUp.name = name;
        signUp.nickname = name;
        signUp.birthmonth = 2;
        signUp.birthday = 29;
        signUp.platform = 1;
        EXPECT_EQ(as<CmdPlayerRegisterResp>(client.call(signUp))->status, 0u);
        CmdGameStart start;
        start.uiid = uidText(uiid(device));
        start.platform = 1;
        const auto resp = as<CmdGameStartResp>(client.call(start));
        EXPECT_EQ(resp->status, 0u);
        return static_cast<std::int64_t>(resp->playerId);
    }

    std::string issue(DevClient& client, const std::string& data = "{}")
    {
        const auto resp = as<CmdGetTransferCodeResp>(client.call(askCode(data)));
        return resp && resp->code ? *resp->code : "";
    }

    Uint useStatus(DevClient& client, const std::string& code, Uint platform = 1)
    {
        const auto resp = as<CmdUseTransferCodeResp>(client.call(useCode(code, platform)));
        // 99 marks a missing reply or one of another type, apart from the 0 and 1 that the tests
        // expect.
        return resp ? resp->status : 99;
    }

    void setClock(std::int64_t offsetMs)
    {
        server->game().withFaults([&](Faults& f) { f.clockOffsetMs = offsetMs; });
    }

    testing::TempDirectory dir;
    // Declared after dir, so it is destroyed first, while the directory object still exists.
    std::unique_ptr<DevServer> server;
};

TEST_F(TransferCodeTest, ACodeMovesThePlayerToTheOtherDevice)
{
    auto a = connect(0x0A);
    const auto playerId = signUpAndStart(a, 0x0A, "花子");
    const auto before = server->game().nowMs();
    const auto issued = as<CmdGetTransferCodeResp>(a.call(askCode(FLAGS_AND_SETTING)));
    ASSERT_TRUE(issued && issued->code && issued->expirationDate);
    EXPECT_EQ(issued->code->size(), TransferCodeStore::LENGTH);
    EXPECT_EQ(issued->code->find_first_not_of(TransferCodeStore::ALPHABET), std::string::npos);
    // The server stamps the code at some moment between the two clock readings, so the expiry is
    // checked against a window, not an exact value.
    EXPECT_GE(issued->expirationDate->ms, static_cast<double>(before + DAY_MS));
    EXPECT_LE(issued->expirationDate->ms, static_cast<double>(server->game().nowMs() + DAY_MS));

    auto b = connect(0x0B);
    const auto used = as<CmdUseTransferCodeResp>(b.call(useCode(*issued->code)));
    ASSERT_TRUE(used && used->transferData);
    EXPECT_EQ(used->status, 0u);
    auto data = json::parse(*used->transferData);
    const auto login = data["loginData"];
    EXPECT_EQ(login["playerId"], playerId);
    EXPECT_EQ(login["givenName"], "花子");
    EXPECT_TRUE(login["signUpDate"].is_string());
    // Without the server's own loginData, the rest must equal what the first device sent;
    // comparing parsed JSON ignores key order and spacing.
    data.erase("loginData");
    EXPECT_EQ(data, json::parse(FLAGS_AND_SETTING));

    EXPECT_TRUE(as<CmdGetTransferCodeResp>(b.call(askCode("{}")))) << "the session is the player's";
    EXPECT_TRUE(as<CmdErrorSessionInvalid>(a.call(askCode("{}")))) << "the old device is unbound";
    // New connections show that the move is stored per device and not just in the open sessions:
    // the handshake answers the bound player's id, or 0 for none.
    EXPECT_EQ(connect(0x0B).handshake(), std::to_string(playerId));
    EXPECT_EQ(connect(0x0A).handshake(), "0");
    EXPECT_EQ(useStatus(b, *issued->code), 1u) << "used up";
}

TEST_F(TransferCodeTest, OnlyAStartedSessionGetsACodeForAcceptableData)
{
    auto a = connect(0x0A);
    signUpAndStart(a, 0x0A, "花子");
    const std::string head = R"({"tutorialFlags":{")";
    const std::string tail = R"(":true}})";
    // Pads one flag name to make exactly 16384 bytes: 19 for head, 8 for tail and 16357 times 'k'
    // between. The case with one more space is still valid JSON, so its size alone gets it
    // refused.
    const auto sixteenKiB = head + std::string(16 * 1024 - head.size() - tail.size(), 'k') + tail;
    // Accepted data is an object with nothing but tutorialFlags and setting, both optional. Flags
    // may only be true, and volumes must be numbers from 0 to 1 under known names. loginData is
    // refused here because the server adds it itself.
    const struct {
        std::optional<std::string> data;
        bool accepted;
    } cases[] = {
        {"{}", true},
        {FLAGS_AND_SETTING, true},
        {R"({"setting":{"bgmVolume":1}})", true},
        {sixteenKiB, true},
        {sixteenKiB + " ", false},
        {std::nullopt, false},
        {"", false},
        {"{", false},
        {"[]", false},
        {R"({"loginData":{"playerId":1}})", false},
        {R"({"tutorialFlags":{"home":false}})", false},
        {R"({"tutorialFlags":{"home":1}})", false},
        {R"({"tutorialFlags":[]})", false},
        {R"({"setting":{"bgmVolume":1.5}})", false},
        {R"({"setting":{"bgmVolume":-0.1}})", false},
        {R"({"setting":{"bgmVolume":true}})", false},
        {R"({"setting":{"masterVolume":0.5}})", false},
    };
    for (const auto& c : cases) {
        const auto reply = a.call(askCode(c.data));
        EXPECT_EQ(static_cast<bool>(as<CmdGetTransferCodeResp>(reply)), c.accepted)
            << c.data.value_or("null").substr(0, 60);
        if (!c.accepted) {
            EXPECT_TRUE(as<CmdErrorOnServer>(reply));
        }
    }

    auto again = connect(0x0A);
    EXPECT_TRUE(as<CmdErrorSessionInvalid>(again.call(askCode("{}")))) << "no game start on this connection";
    auto stranger = connect(0x0C);
    EXPECT_TRUE(as<CmdErrorSessionInvalid>(stranger.call(askCode("{}"))));
}

TEST_F(TransferCodeTest, RefusedCodes)
{
    auto a = connect(0x0A);
    signUpAndStart(a, 0x0A, "花子");
    const auto revoked = issue(a);
    const auto code = issue(a);
    auto b = connect(0x0B);
    auto lower = code;
    for (auto& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const struct {
        std::string code;
        Uint platform;
        const char* what;
    } refused[] = {
        {revoked, 1, "revoked by the newer code"},
        {"ABCDEFGHJKLM", 1, "unknown"},
        {code + "XY", 1, "longer than 13"},
        {"", 1, "empty"},
        {code, 2, "unknown platform"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(useStatus(b, r.code, r.platform), 1u) << r.what;
    }
    EXPECT_EQ(useStatus(a, code), 1u) << "the asking device's own player";

    setClock(DAY_MS + 1000);
    EXPECT_EQ(useStatus(b, code), 1u) << "expired";
    // The offset is set, not added, so this moves the clock back to a minute before expiry,
    // leaving room for the time the test takes. The refused attempts above must not have used up
    // the code.
    setClock(DAY_MS - 60 * 1000);
    EXPECT_EQ(useStatus(b, lower, 0), 0u) << "still valid, in either case";
}

TEST_F(TransferCodeTest, MalformedDataSwitchChangesNothing)
{
    auto a = connect(0x0A);
    const auto playerId = signUpAndStart(a, 0x0A, "花子");
    const auto code = issue(a);
    auto b = connect(0x0B);
    ASSERT_EQ(httpGet(server->port(), "/_admin/malformed-transfer?count=1").status, 200);
    const auto bad = as<CmdUseTransferCodeResp>(b.call(useCode(code)));
    ASSERT_TRUE(bad && bad->transferData);
    EXPECT_EQ(bad->status, 0u);
    EXPECT_FALSE(json::parse(*bad->transferData, nullptr, false).is_object());
    EXPECT_EQ(connect(0x0A).handshake(), std::to_string(playerId));
    // With count=1 only the first answer was spoiled. It neither moved the player nor used the
    // code, so the same device can try again.
    EXPECT_EQ(useStatus(b, code), 0u);
}

TEST_F(TransferCodeTest, CodesAreStoredOnlyAsTheirHashAndNeverLogged)
{
    std::ostringstream log;
    // Captures std::clog for the whole exchange. The old buffer has to be put back before log is
    // destroyed, or the stream would keep a dangling pointer.
    auto* const saved = std::clog.rdbuf(log.rdbuf());
    std::string code;
    {
        auto a = connect(0x0A);
        signUpAndStart(a, 0x0A, "花子");
        code = issue(a, FLAGS_AND_SETTING);
        (void)a.call(askCode("{\"tutorialFlags\": broken"));
        auto b = connect(0x0B);
        // A wrong code that contains the right one, so logging a refused input would also show up
        // in the search below.
        EXPECT_EQ(useStatus(b, code + "X"), 1u);
        EXPECT_EQ(useStatus(b, code), 0u);
    }
    std::clog.rdbuf(saved);
    for (const auto& secret : {code, uidText(uiid(0x0A)), uidText(uiid(0x0B)), std::string("broken"),
                               std::string("tutorialFlags")}) {
        EXPECT_EQ(log.str().find(secret), std::string::npos) << secret;
    }

    std::array<unsigned char, 32> digest{};
    unsigned int size = 0;
    EVP_Digest(code.data(), code.size(), digest.data(), &size, EVP_sha256(), nullptr);
    // Opens the file while the server still exists. One row is expected although the code was
    // already used, so redeeming keeps the row.
    Database db((dir.path() / "state.db").string());
    const auto rows = db.query("SELECT hash FROM transfer_codes");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(rows[0][0]),
              std::vector<std::uint8_t>(digest.begin(), digest.end()));
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(readAll(file.path()).find(code), std::string::npos) << file.path();
    }
}

} // namespace
} // namespace vesk::devserver
