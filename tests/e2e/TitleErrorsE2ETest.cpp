// The title's connection errors against the devserver and its switches: each shows its message
// with the cancel sound and leaves the title usable.

#include "e2e/TitleE2EWorld.hpp"

#include "devserver/game/StarterPlayer.hpp"

namespace vesk::e2e {
namespace {

using boot::TitleScreen;

// Runs the title's tap against a devserver that is stopped, refuses handshakes or is in
// maintenance. Each table row carries a fault that sets up the device and then breaks the server,
// and one shared test body taps and checks the outcome. A separate test lifts the refusal and taps
// again on the same device and title.
constexpr const char* MAINTENANCE = "ただいまメンテナンス中です";

// Escapes every byte, even plain letters, so the text fits a query value whatever it holds: "a"
// (0x61) becomes "%61", and a three-byte UTF-8 character becomes nine characters.
std::string percentEncoded(const std::string& text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: where char is signed, a UTF-8 byte such as 0xE3 would shift to a
    // negative index into HEX.
    for (const unsigned char c : text) {
        out += {'%', HEX[c >> 4], HEX[c & 0x0F]};
    }
    return out;
}

// Declared ahead because the row's fault takes the fixture, while the fixture's base needs the
// complete row.
class TitleErrorsE2ETest;

struct ErrorRow {
    const char* name;
    std::function<void(TitleErrorsE2ETest&)> fault;
    std::string message;
};
void PrintTo(const ErrorRow& row, std::ostream* out)
{
    *out << row.name;
}

class TitleErrorsE2ETest : public TitleE2EWorld, public ::testing::WithParamInterface<ErrorRow> {
public:
    // A device whose player the devserver knows, as after an earlier sign-up.
    void useKnownDevice()
    {
        // The player comes first, since the stored login must carry the id the devserver gave it.
        const auto id = server->players().create(devserver::starterPlayer(UIID_A, server->game().nowMs()));
        use(UIID_A, {{"loginData", R"({"playerId":)" + std::to_string(id) +
                                       R"(,"givenName":"アイ","signUpDate":"2026-01-01T00:00:00.000Z"})"}});
    }
};

TEST_P(TitleErrorsE2ETest, ShowsItsMessageWithTheCancelSoundAndLeavesTheTitleUsable)
{
    // The fault must run before the title shows: it calls use(), which creates the device that
    // waitUntil steps.
    GetParam().fault(*this);
    showTitle();
    (void)takeSounds();
    tapAndWait();
    const auto sounds = takeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "se_002");
    // Checked with the message still open, and again below once it is closed.
    EXPECT_TRUE(usable());
    EXPECT_EQ(closeMessage(), GetParam().message);
    EXPECT_EQ(manager->popUpCount(), 0U);
    EXPECT_TRUE(usable());
    EXPECT_TRUE(events.empty());
}

INSTANTIATE_TEST_SUITE_P(Switches, TitleErrorsE2ETest,
                         ::testing::Values(ErrorRow{"ServerDown",
                                                    [](TitleErrorsE2ETest& t) {
                                                        t.use(UIID_A);
                                                        // Stopped only after use(), which loads the client
                                                        // configuration from this server.
                                                        t.server.reset();
                                                    },
                                                    TitleScreen::NO_SERVER_MESSAGE},
                                           ErrorRow{"HandshakeError",
                                                    [](TitleErrorsE2ETest& t) {
                                                        t.use(UIID_A);
                                                        t.admin("/_admin/refuse-handshakes?on=1");
                                                    },
                                                    TitleScreen::HANDSHAKE_ERROR_MESSAGE},
                                           ErrorRow{"Maintenance",
                                                    [](TitleErrorsE2ETest& t) {
                                                        // With a stored login the tap goes on to a game
                                                        // start instead of ending at the terms.
                                                        t.useKnownDevice();
                                                        t.admin("/_admin/maintenance?on=1&message=" +
                                                                percentEncoded(MAINTENANCE));
                                                    },
                                                    MAINTENANCE}),
                         [](const auto& info) { return std::string(info.param.name); });

using TitleReconnectE2ETest = TitleE2EWorld;

TEST_F(TitleReconnectE2ETest, AfterAHandshakeErrorTheNextTapReconnectsTheOpenChannel)
{
    use(UIID_A);
    admin("/_admin/refuse-handshakes?on=1");
    showTitle();
    tapAndWait();
    EXPECT_EQ(closeMessage(), TitleScreen::HANDSHAKE_ERROR_MESSAGE);
    ASSERT_TRUE(Vesk::wsClient().isInitialized());

    int reconnects = 0;
    // Added after the failed tap, so only the second one can count.
    const auto reconnected = Vesk::wsClient().addEventListener(
        net::WsClient::RECONNECTED, [&reconnects](engine::Event&) { ++reconnects; });
    admin("/_admin/refuse-handshakes?on=0");
    tapAndWait();
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(title->state(), TitleScreen::State::Terms);
    EXPECT_NE(title->textViewer(), nullptr);
}

} // namespace
} // namespace vesk::e2e
