// The title, the sign-up steps and the data transfer against the devserver, headless: a new device
// signs up and comes back known, a code moves a player to another device, a refused game start
// brings the form back.

#include "e2e/TitleE2EWorld.hpp"

#include "vesk/data/rules/AccountRules.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include <nlohmann/json.hpp>

namespace vesk::e2e {
namespace {

using boot::TitleScreen;
using boot::testing::answer;
using boot::testing::topPopUp;

class TitleE2ETest : public TitleE2EWorld {};

const boot::SignUpData AI{"アイ", "あいちゃん", 2, 29};

TEST_F(TitleE2ETest, ANewDeviceSignsUpAndComesBackAsAKnownPlayer)
{
    use(UIID_A);
    signUp(AI);
    EXPECT_EQ(reads, std::vector<std::string>{"text/home/acceptable_use_policy.txtz"});
    const auto row = server->players().findByUiid(UIID_A);
    ASSERT_TRUE(row);
    EXPECT_EQ(server->players().count(), 1);
    EXPECT_EQ(row->givenName, "アイ");
    EXPECT_EQ(row->nickname, "あいちゃん");
    EXPECT_EQ(row->birthMonth, 2);
    EXPECT_EQ(row->birthDay, 29);
    const auto login = nlohmann::json::parse(stored().at("loginData"));
    EXPECT_EQ(login["playerId"], row->id);
    EXPECT_EQ(login["givenName"], "アイ");

    // The same device again: the channel's own game start lets it in, with no dialog.
    const auto kept = stored();
    use(UIID_A, kept);
    showTitle();
    title->tapToStart();
    ASSERT_TRUE(waitUntil([this] { return !events.empty() || idle(); }));
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_EQ(manager->popUpCount(), 0U);
    EXPECT_EQ(server->game().requestCount(data::CmdGameStart::CMD), 2);
    EXPECT_EQ(lastRequest<data::CmdGameStart>()->uiid, std::optional<std::string>(UIID_A));
    EXPECT_EQ(server->players().count(), 1);
}

struct SystemRow {
    const char* name;
    bool ios;
    const char* termsFile;
    data::Uint platform;
};
void PrintTo(const SystemRow& row, std::ostream* out)
{
    *out << row.name;
}

// Both devices on one system.
class TitleTransferE2ETest : public TitleE2EWorld, public ::testing::WithParamInterface<SystemRow> {
protected:
    TitleTransferE2ETest()
    {
        if (GetParam().ios) {
            utils::DeviceUtil::useFacts(std::make_shared<boot::testing::IosFacts>());
        }
    }
    ~TitleTransferE2ETest() override { utils::DeviceUtil::useFacts(nullptr); }

    // The `platform` of the last request of that class as the devserver decoded it.
    template <class Request>
    [[nodiscard]] std::optional<data::Uint> platformSeen() const
    {
        const auto request = lastRequest<Request>();
        return request ? std::optional(request->platform) : std::nullopt;
    }
};

TEST_P(TitleTransferE2ETest, ACodeMovesThePlayerToAnotherDeviceOnce)
{
    const std::string flags = R"({"home":true})";
    use(UIID_A,
        {{"tutorialFlags", flags}, {"setting", R"({"bgmVolume":0.3,"seVolume":0.2,"voiceVolume":0.6})"}});
    signUp(AI);
    EXPECT_EQ(reads, std::vector<std::string>{GetParam().termsFile});
    EXPECT_EQ(platformSeen<data::CmdPlayerRegister>(), GetParam().platform);
    EXPECT_EQ(platformSeen<data::CmdGameStart>(), GetParam().platform);
    const auto playerA = server->players().findByUiid(UIID_A)->id;

    // A second visit issues a new code; the first is refused from then on.
    const std::string first = issueCode();
    const std::string code = issueCode();
    ASSERT_EQ(code.size(), 12U) << code;
    EXPECT_NE(code, first);
    const auto sentData = lastRequest<data::CmdGetTransferCode>()->transferData.value_or("");
    EXPECT_EQ(nlohmann::json::parse(sentData), nlohmann::json::parse(Vesk::transferableDefaults()));

    use(UIID_B, {{"resVersion", "3"}});
    const auto untouched = stored();
    // A wrong, revoked or expired code, an error reply and data that is not an object all fail,
    // leave the title usable and the store untouched; at 23 h 59 min the code still works.
    struct Failure {
        const char* name;
        std::string code;
        std::string devserverSwitch;
    };
    for (const Failure& failure : {Failure{"wrong", "ZZZZZZZZZZZZ", ""}, Failure{"revoked", first, ""},
                                   Failure{"expired", code, "/_admin/clock?offsetMs=86401000"},
                                   Failure{"error reply", code, "/_admin/fault?cmd=10210&reply=990101"},
                                   Failure{"not an object", code, "/_admin/malformed-transfer?count=1"}}) {
        SCOPED_TRACE(failure.name);
        if (!failure.devserverSwitch.empty()) {
            admin(failure.devserverSwitch);
        }
        EXPECT_EQ(transfer(failure.code), TitleScreen::TRANSFER_FAILED);
        EXPECT_TRUE(usable());
        EXPECT_EQ(stored(), untouched);
        admin("/_admin/clock?offsetMs=0");
    }
    admin("/_admin/clock?offsetMs=86340000");
    EXPECT_EQ(transfer(code), TitleScreen::TRANSFER_SUCCEEDED);
    EXPECT_EQ(platformSeen<data::CmdUseTransferCode>(), GetParam().platform);
    EXPECT_EQ(events, std::vector<std::string>{"close"});
    EXPECT_FALSE(stored().contains("resVersion"));
    EXPECT_EQ(nlohmann::json::parse(stored().at("loginData"))["playerId"], playerA);
    EXPECT_EQ(nlohmann::json::parse(stored().at("tutorialFlags")), nlohmann::json::parse(flags));
    EXPECT_DOUBLE_EQ(nlohmann::json::parse(stored().at("setting"))["bgmVolume"].get<double>(), 0.3);
    ASSERT_TRUE(server->players().findByUiid(UIID_B));
    EXPECT_EQ(server->players().findByUiid(UIID_B)->id, playerA);
    EXPECT_FALSE(server->players().findByUiid(UIID_A));
    // The devserver now answers B's handshake with A's player, and A's with "0".
    const auto handshakeOf = [this](const char* uiid) {
        return devserver::test::DevClient(server->port(), *data::uidBytes(uiid), server->key()).handshake();
    };
    EXPECT_EQ(handshakeOf(UIID_B), std::to_string(playerA));
    EXPECT_EQ(handshakeOf(UIID_A), "0");

    // A used code is refused, and the device's store stays as it was.
    use(UIID_C, {{"resVersion", "3"}});
    const auto before = stored();
    EXPECT_EQ(transfer(code), TitleScreen::TRANSFER_FAILED);
    EXPECT_TRUE(usable());
    EXPECT_EQ(stored(), before);

    // No code, device id or transfer data in any log, analytics hit or error report.
    EXPECT_FALSE(hits->hits.empty());
    expectNowhere({first, code, UIID_A, UIID_B, UIID_C, sentData, flags, "bgmVolume", "not an object"});
}

INSTANTIATE_TEST_SUITE_P(Systems, TitleTransferE2ETest,
                         ::testing::Values(SystemRow{"Desktop", false, TitleScreen::TERMS_FILE, 1},
                                           SystemRow{"Ios", true, TitleScreen::TERMS_FILE_IOS, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TitleE2ETest, ARefusedGameStartLeadsBackToTheFormAndConfirmingAgainKeepsOnePlayer)
{
    use(UIID_A);
    admin("/_admin/refuse-game-start?count=1");
    showTitle();
    tapAndWait();
    ASSERT_EQ(title->state(), TitleScreen::State::Terms);
    title->textViewer()->agreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
    startSignUpFlow();
    fillAndConfirm(AI);
    ASSERT_TRUE(waitUntil([this] { return topPopUp<common::OkDialog>(*manager) != nullptr; }));
    EXPECT_EQ(closeMessage(), "登録エラーが発生しました");

    // The form comes back with the record; confirming it as it stands registers again.
    ASSERT_NE(flow->form(), nullptr);
    auto& form = *flow->form();
    boot::testing::open(form);
    EXPECT_EQ(form.input(Field::Name)->text(), AI.givenName);
    auto& player = boot::testing::playerOf(form);
    player.tap("popup_ok_btn");
    player.finish();
    answer(*flow->confirmation(), "popup_yes_btn");
    ASSERT_TRUE(waitUntil([this] { return signedUp > 0; }));
    EXPECT_EQ(server->game().requestCount(data::CmdPlayerRegister::CMD), 2);
    EXPECT_EQ(server->players().count(), 1);
    EXPECT_EQ(server->players().findByUiid(UIID_A)->givenName, "アイ");
}

} // namespace
} // namespace vesk::e2e
