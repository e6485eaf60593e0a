/*
 * Drives the title screen from its start animations through connecting, the terms and the transfer
 * of an account, using fake players and a fake hub. A test shows the title, taps it or its data
 * button, then feeds in a handshake or a command's answer and looks at the state, the events and
 * the dialogs. Services, device facts and the store are shared beyond a single title, so the
 * fixture sets them up and restores the installed ones afterwards. Failures are expected to end in
 * a title that can be tapped again.
 */
#include "vesk/boot/TitleScreen.hpp"

#include "TitleFakes.hpp"
#include "TitleTestSupport.hpp"
#include "vesk/common/display/StockedAssets.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/dialog/SimpleTextInputDialog.hpp"
#include "vesk/common/display/dialog/TextViewer.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"
#include "vesk/utils/DeviceUtil.hpp"

#include "engine/display/Quad.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ButtonGroup.hpp"
#include "engine/ui/TextInput.hpp"

#include <nlohmann/json.hpp>

namespace vesk::boot {
namespace {

using Lines = std::vector<std::string>;
using State = TitleScreen::State;

// Holds what the recording services and the event listeners write to. Tests call show()
// themselves, so they can change the terms text, the device facts or the store before the title is
// built.
class TitleScreenTest : public testing::TitleWorld {
public:
    TitleScreenTest()
    {
        // The services keep references to these three members. A change to termsText therefore
        // reaches a later read without installing them again.
        TitleScreen::installServices(testing::recordingTitleServices(opened, reads, termsText));
    }
    ~TitleScreenTest() override
    {
        // Stays null if a test ends before show(). The title goes first, then the services, whose
        // references point into members destroyed after this body.
        if (title) {
            title->removeFromParent(true);
        }
        TitleScreen::installServices({});
        utils::DeviceUtil::useFacts(nullptr);
    }

    void show()
    {
        title = std::make_shared<TitleScreen>(assets);
        for (const char* type : {TitleScreen::CLOSE, TitleScreen::ACCEPT}) {
            // Both types go into one list, so a test sees their order and also notices an event
            // that shouldn't have come. They are attached before the title joins the stage, so
            // nothing sent while it is being built is missed.
            listeners.add(title->addEventListener(
                type, [this](engine::Event& event) { events.push_back(event.type()); }));
        }
        stage->addChild(title);
        title->validate();
        (void)takeSounds();
    }
    // The title creates two players: index 0 is the one with the data and inquiry buttons, index 1
    // the repeating tap animation. The index throws if validate() has not built them yet.
    [[nodiscard]] common::testing::FakeControlPlayer& loop() const { return *players.at(1); }
    // What a player must find after a failure or a cancel: idle, open to touches, the loop running
    // again and the black cover hidden. Checking the state alone would miss a title that looks
    // idle but ignores taps.
    [[nodiscard]] bool usable() const
    {
        return title->state() == State::Idle && title->touchable() && loop().playing &&
               !title->black()->visible();
    }
    void tap() { title->tapToStart(); }
    void dataButton() { loop().tap(TitleScreen::DATA_PART); }
    // The known device's game start, answered.
    void answerGameStart(std::uint32_t status)
    {
        data::CmdGameStartResp resp;
        resp.status = status;
        resp.playerId = 42;
        resp.name = std::string("アイ");
        hub.replyToLast(resp);
    }
    // Needs the code input to be the top pop-up, since the pointer isn't tested. Validating first
    // makes sure its input and buttons have been built.
    common::SimpleTextInputDialog& codeInput()
    {
        auto* dialog = topPopUp<common::SimpleTextInputDialog>();
        dialog->validate();
        return *dialog;
    }
    void enterCode(const std::string& code)
    {
        auto& dialog = codeInput();
        dialog.input()->setText(code);
        // The dialog tells its buttons apart by the label carried as event data, so the event has
        // to bring the OK label and not merely be sent.
        dialog.buttons()->dispatchEventWith(engine::ButtonGroup::TRIGGERED, false,
                                            std::string(common::SimpleTextInputDialog::OK_LABEL));
    }
    void answerTransfer(std::uint32_t status, const std::string& transferData)
    {
        data::CmdUseTransferCodeResp resp;
        resp.status = status;
        resp.transferData = transferData;
        hub.replyToLast(resp);
    }

    // Stocks the START project alone, under the id the title looks up.
    std::shared_ptr<common::testing::StockedAssets> assets = [] {
        auto stocked = std::make_shared<common::testing::StockedAssets>();
        stocked->stockProject(common::Projects::START().id);
        return stocked;
    }();
    std::shared_ptr<TitleScreen> title;
    // An empty optional stands for a file that can't be read, which is different from an empty
    // text.
    std::optional<std::string> termsText = std::string("第1条 この規約は…");
    Lines opened;
    Lines reads;
    Lines events;
    engine::ListenerGroup listeners;
};

TEST_F(TitleScreenTest, BuildsTheStartAnimationsWithTheirButtons)
{
    show();
    auto& buttons = *players.at(0);
    // The log is compared whole, so an extra or repeated call on the player fails the test as well
    // as a missing one.
    EXPECT_EQ(buttons.log, (Lines{"start /start_btn", "center", "play"}));
    EXPECT_FALSE(buttons.repeat);
    EXPECT_EQ(buttons.parts->at(TitleScreen::DATA_PART).objectType, "button");
    EXPECT_EQ(buttons.parts->at(TitleScreen::INQUIRY_PART).objectType, "button");
    EXPECT_EQ(loop().log, (Lines{"start /start_loop", "center", "play"}));
    EXPECT_TRUE(loop().repeat);
    EXPECT_TRUE(loop().parts->at(TitleScreen::TAP_PART).generateDownCell);
    EXPECT_FALSE(title->black()->visible());
    EXPECT_FLOAT_EQ(title->black()->alpha(), 0.5F);
    EXPECT_TRUE(usable());
}

// handshake is the text the server answers with. gameStart is the status of the answer to the game
// start, empty for a device where none is expected.
struct OutcomeRow {
    const char* name;
    const char* handshake;
    std::optional<std::uint32_t> gameStart;
    State state;
    Lines events;
};

// Joins the ready-made fixture with gtest's parameter interface, because TestWithParam would bring
// a second test base class.
class OutcomeTest : public TitleScreenTest, public ::testing::WithParamInterface<OutcomeRow> {};

TEST_P(OutcomeTest, TheHandshakeDecidesBetweenTermsAndTheGame)
{
    const OutcomeRow& row = GetParam();
    show();
    tap();
    EXPECT_EQ(takeSounds(), Lines{"se_001"});
    EXPECT_EQ(title->state(), State::Connecting);
    // Touch and loop are both off while connecting, so a second tap can't start another
    // connection.
    EXPECT_FALSE(title->touchable());
    EXPECT_FALSE(loop().playing);
    handshake(row.handshake);
    if (row.gameStart) {
        // Answering makes sense once the command has been sent; the handshake "42" has to trigger
        // it without further input.
        ASSERT_NE(lastSentAs<data::CmdGameStart>(), nullptr);
        answerGameStart(*row.gameStart);
    }
    EXPECT_EQ(title->state(), row.state);
    EXPECT_EQ(events, row.events);
    // None of these outcomes is an error, so no dialog may be open, even after the refused game
    // start.
    EXPECT_EQ(manager->popUpCount(), 0U);
    // The rows that went into the game are finished here. What follows checks the terms page.
    if (row.state != State::Terms) {
        return;
    }
    const auto& viewer = title->textViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(reads, Lines{"text/home/acceptable_use_policy.txtz"});
    EXPECT_TRUE(title->black()->visible());
    EXPECT_TRUE(title->touchable());
    EXPECT_EQ(viewer->titleField()->text(), "利用規約");
    EXPECT_FLOAT_EQ(viewer->scrollTextFontSize, 12);
    EXPECT_FLOAT_EQ(viewer->scrollTextLeading, -5);
    EXPECT_FALSE(viewer->isHTML);
    ASSERT_NE(viewer->agreeButton(), nullptr);
    // Accepting sends ACCEPT and ends the title, also on a device whose game start was refused.
    viewer->agreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
    EXPECT_EQ(events, Lines{"ACCEPT"});
    EXPECT_EQ(title->state(), State::Done);
}

// "0" means no player and leads to the terms. "42" is a player id and starts the game, which
// closes the title with status 0; status 1 falls back to the terms as on a new device.
INSTANTIATE_TEST_SUITE_P(Devices, OutcomeTest,
                         ::testing::Values(OutcomeRow{"NewDevice", "0", {}, State::Terms, {}},
                                           OutcomeRow{"KnownPlayer", "42", 0, State::Done, {"close"}},
                                           OutcomeRow{"RefusedGameStart", "42", 1, State::Terms, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ErrorRow's function takes this class by reference, and the class needs ErrorRow as its parameter
// type, so one of them has to be declared ahead.
class ConnectionErrorTest;

// fault takes the freshly shown title up to the moment the error appears, including the taps it
// needs.
struct ErrorRow {
    const char* name;
    std::function<void(ConnectionErrorTest&)> fault;
    std::string message;
};

class ConnectionErrorTest : public TitleScreenTest, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(ConnectionErrorTest, ShowsItsMessageAndLeavesTheTitleUsable)
{
    show();
    GetParam().fault(*this);
    const Lines sounds = takeSounds();
    ASSERT_FALSE(sounds.empty());
    // A tap may have sounded before, so the last sound is the one checked.
    EXPECT_EQ(sounds.back(), "se_002");
    EXPECT_EQ(okMessage(), GetParam().message);
    // The title is already restored behind the open message; closing the dialog isn't what frees
    // it.
    EXPECT_TRUE(usable());
    closeOk();
    EXPECT_EQ(manager->popUpCount(), 0U);
    EXPECT_TRUE(usable());
}

INSTANTIATE_TEST_SUITE_P(Faults, ConnectionErrorTest,
                         ::testing::Values(ErrorRow{"InitRefused",
                                                    [](ConnectionErrorTest& c) {
                                                        // Set before the tap, because the tap is what makes
                                                        // the init call that returns it.
                                                        c.hub.ws().initResult = 1;
                                                        c.tap();
                                                    },
                                                    "サーバーと通信できません"},
                                           ErrorRow{"HandshakeError",
                                                    [](ConnectionErrorTest& c) {
                                                        c.tap();
                                                        c.handshake("HANDSHAKE_ERROR");
                                                    },
                                                    "初期通信エラー"},
                                           ErrorRow{"ConnectionLost",
                                                    [](ConnectionErrorTest& c) {
                                                        c.tap();
                                                        c.report("CONNECTION_ERROR");
                                                    },
                                                    "サーバーと通信できません"},
                                           ErrorRow{"Maintenance",
                                                    [](ConnectionErrorTest& c) {
                                                        c.tap();
                                                        // A known player's handshake sends the game start,
                                                        // so the maintenance notice arrives as the answer to
                                                        // that command.
                                                        c.handshake("42");
                                                        data::CmdServerMaintenance maintenance;
                                                        maintenance.message =
                                                            std::string("ただいまメンテナンス中です");
                                                        c.hub.replyToLast(maintenance);
                                                    },
                                                    "ただいまメンテナンス中です"},
                                           ErrorRow{
                                               "ReconnectRefused",
                                               [](ConnectionErrorTest& c) {
                                                   c.tap();
                                                   c.handshake("0");
                                                   // Leaves a connected title with the terms declined.
                                                   // From there the data button reconnects, and it is
                                                   // that call which is refused.
                                                   c.title->textViewer()->disagreeButton()->dispatchEventWith(
                                                       engine::Button::TRIGGERED);
                                                   c.hub.ws().reconnectResult = 1;
                                                   c.dataButton();
                                               },
                                               "サーバーと通信できません"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The socket is initialised once. After an error the next tap reconnects it, so the count of inits
// stays at 1.
TEST_F(TitleScreenTest, AfterAHandshakeErrorTheNextTapReconnects)
{
    show();
    tap();
    handshake("HANDSHAKE_ERROR");
    closeOk();
    ASSERT_EQ(hub.ws().inits.size(), 1U);

    tap();
    EXPECT_EQ(hub.ws().inits.size(), 1U);
    EXPECT_EQ(hub.ws().reconnects, 1);
    // The reconnect's own handshake brings the outcome.
    EXPECT_EQ(title->state(), State::Connecting);
    handshake("0");
    EXPECT_EQ(title->state(), State::Terms);
}

// Declining is remembered, so the next tap goes straight back to the terms. The text is read a
// second time, which is why two reads are expected, but no init or reconnect is made.
TEST_F(TitleScreenTest, DecliningTheTermsShowsThemAgainWithoutConnecting)
{
    show();
    tap();
    handshake("0");
    title->textViewer()->disagreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
    EXPECT_TRUE(title->isRuleRejected());
    EXPECT_TRUE(usable());
    EXPECT_EQ(title->textViewer(), nullptr);

    (void)takeSounds();
    tap();
    EXPECT_EQ(title->state(), State::Terms);
    EXPECT_NE(title->textViewer(), nullptr);
    EXPECT_EQ(hub.ws().inits.size(), 1U);
    EXPECT_EQ(hub.ws().reconnects, 0);
    EXPECT_EQ(reads.size(), 2U);
    // Declined again, so that the data button is tried from an idle title.
    title->textViewer()->disagreeButton()->dispatchEventWith(engine::Button::TRIGGERED);

    // The data button still connects; the connection stands, so the code input opens at once.
    dataButton();
    // Unlike the tap, the data button does reconnect after a refusal. The code input opens without
    // waiting for a new handshake.
    EXPECT_EQ(hub.ws().reconnects, 1);
    EXPECT_EQ(title->state(), State::TransferCode);
    EXPECT_NE(topPopUp<common::SimpleTextInputDialog>(), nullptr);
    // One outcome per connection: a later channel event changes nothing.
    handshake("0");
    report("CONNECTION_ERROR");
    // A second handshake or a late error must neither open a message over the code input nor
    // change the state.
    EXPECT_EQ(okMessage(), "");
    EXPECT_EQ(title->state(), State::TransferCode);
}

TEST_F(TitleScreenTest, UnreadableTermsGiveADialogAndAUsableTitle)
{
    // Done before show(), and seen by the installed reader through its reference.
    termsText.reset();
    show();
    tap();
    handshake("0");
    EXPECT_EQ(okMessage(), TitleScreen::TERMS_UNREADABLE);
    EXPECT_EQ(title->textViewer(), nullptr);
    EXPECT_TRUE(usable());
}

TEST_F(TitleScreenTest, OnIosTheTermsAndTheTransferUseTheIosForms)
{
    // The facts have to be in place before the title asks which device it runs on. They select the
    // iOS terms file and platform 0 in the command; the other transfer test expects 1.
    utils::DeviceUtil::useFacts(std::make_shared<testing::IosFacts>());
    show();
    tap();
    handshake("0");
    EXPECT_EQ(reads, Lines{"text/home/acceptable_use_policy_ios.txtz"});
    title->textViewer()->disagreeButton()->dispatchEventWith(engine::Button::TRIGGERED);
    dataButton();
    enterCode("ABCDEFGHJKMN");
    const auto sent = lastSentAs<data::CmdUseTransferCode>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->platform, 0U);
}

// A device with no player at the code input.
class TransferTest : public TitleScreenTest {
protected:
    // Done here and not in a constructor because ASSERT_EQ returns from the function on failure,
    // which a constructor doesn't allow; a failure here also skips the test body.
    void SetUp() override
    {
        // Two entries that the transferred data doesn't contain, so a test can tell a replaced
        // store from a merged or an untouched one.
        hub.store->store = {{"resVersion", "7"}, {"appVersion", "2.0.1"}};
        show();
        // The data button is pressed on a title that has not connected yet, so the handshake "0"
        // leads to the code input and not to the terms.
        dataButton();
        handshake("0");
        ASSERT_EQ(title->state(), State::TransferCode);
        (void)takeSounds();
    }
};

TEST_F(TransferTest, TheCodeInputAsksForAtMostThirteenCharacters)
{
    auto& dialog = codeInput();
    EXPECT_EQ(dialog.title(), "引き継ぎコード");
    EXPECT_EQ(dialog.input()->maxChars(), 13U);
    EXPECT_EQ(dialog.input()->text(), "");
}

TEST_F(TransferTest, AnEmptyCodeOrCancelGivesTheTitleBackWithoutASend)
{
    // Counted after the connection is up, so the comparison covers just the two ways of leaving
    // the input.
    const auto sentBefore = hub.sentCount();
    enterCode("");
    EXPECT_TRUE(usable());
    // The first part left the title idle, so the input has to be opened again before it can be
    // cancelled.
    dataButton();
    codeInput().buttons()->dispatchEventWith(engine::ButtonGroup::TRIGGERED, false,
                                             std::string(common::SimpleTextInputDialog::CANCEL_LABEL));
    EXPECT_TRUE(usable());
    EXPECT_EQ(hub.sentCount(), sentBefore);
}

TEST_F(TransferTest, ASuccessfulTransferReplacesTheStoreThenCloses)
{
    enterCode("ABCDEFGHJKMN");
    const auto sent = lastSentAs<data::CmdUseTransferCode>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->code, "ABCDEFGHJKMN");
    EXPECT_EQ(sent->platform, 1U);
    EXPECT_EQ(title->state(), State::Transferring);

    // Two adjacent raw strings that form one JSON object with three members: loginData,
    // tutorialFlags and setting.
    answerTransfer(
        0, R"({"loginData":{"playerId":7,"givenName":"アイ","signUpDate":"2026-01-01T00:00:00.000Z"},)"
           R"("tutorialFlags":{"home":true},"setting":{"bgmVolume":0.5}})");
    EXPECT_EQ(okMessage(), "引き継ぎ処理に成功しました");
    // The title waits for the success message to be closed before it sends its close event.
    EXPECT_TRUE(events.empty());
    closeOk();
    EXPECT_EQ(events, Lines{"close"});
    const auto& store = hub.store->store;
    // The three members are now the whole store. resVersion and appVersion are gone, so the
    // transfer replaces the content and doesn't merge into it.
    EXPECT_EQ(store.size(), 3U);
    EXPECT_FALSE(store.contains("resVersion"));
    EXPECT_EQ(nlohmann::json::parse(store.at("loginData"))["playerId"], 7);
    // The running setting has been updated too, not just its stored form.
    EXPECT_DOUBLE_EQ(Vesk::setting()->bgmVolume, 0.5);
}

// Covers a refusing status, data that is valid JSON but no object, a member of the wrong type,
// broken JSON and two other kinds of answer. A status of 0 is thus not enough: the data has to be
// usable before the store is touched.
TEST_F(TransferTest, EveryFailedTransferKeepsTheStoreAndGoesBackToIdle)
{
    struct Row {
        const char* name;
        std::function<void(TransferTest&)> reply;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"refused", [](TransferTest& t) { t.answerTransfer(1, ""); }, "引き継ぎ処理に失敗しました"},
        {"not an object", [](TransferTest& t) { t.answerTransfer(0, "[1,2]"); },
         "引き継ぎ処理に失敗しました"},
        {"bad record", [](TransferTest& t) { t.answerTransfer(0, R"({"setting":3})"); },
         "引き継ぎ処理に失敗しました"},
        {"not JSON", [](TransferTest& t) { t.answerTransfer(0, "{"); }, "引き継ぎ処理に失敗しました"},
        {"error reply",
         [](TransferTest& t) {
             data::CmdErrorOnServer error;
             error.requestedCommandNo = 10210;
             t.hub.replyToLast(error);
         },
         "引き継ぎ処理に失敗しました"},
        {"maintenance",
         [](TransferTest& t) {
             data::CmdServerMaintenance maintenance;
             maintenance.message = std::string("メンテナンス中");
             t.hub.replyToLast(maintenance);
         },
         "メンテナンス中"},
    };
    // A copy taken before the first row; comparing against it after each one shows that no failure
    // leaves a partial write.
    const auto before = hub.store->store;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row finds the input still open from SetUp. Later rows start from an idle title
        // and have to open it again.
        if (title->state() != State::TransferCode) {
            dataButton();
        }
        enterCode("ABCDEFGHJKMN");
        row.reply(*this);
        EXPECT_EQ(okMessage(), row.message);
        closeOk();
        EXPECT_TRUE(usable());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(hub.store->store, before);
    }
}

TEST_F(TransferTest, AFailedSendOffersToSendAgain)
{
    // Two failures are queued: one for the first send and one for the repeat after "yes".
    hub.ws().sendAnswers = {3, 3};
    enterCode("ABCDEFGHJKMN");
    auto* retry = topPopUp<common::CommandRetryDialog>();
    ASSERT_NE(retry, nullptr);
    // Read while the first retry dialog is open, so the increase of one belongs to the repeat
    // alone.
    const auto sends = hub.sentCount();
    answer(*retry, "popup_yes_btn");
    EXPECT_EQ(hub.sentCount(), sends + 1);
    // Asked for again, because the second failure opens a new dialog and the old pointer must not
    // be used.
    retry = topPopUp<common::CommandRetryDialog>();
    ASSERT_NE(retry, nullptr);
    answer(*retry, "popup_no_btn");
    // Giving up leads back to the title without a failure message on top.
    EXPECT_TRUE(usable());
    EXPECT_EQ(manager->popUpCount(), 0U);
}

TEST_F(TitleScreenTest, InquiryOpensTheContactPageWithoutConnecting)
{
    show();
    // The inquiry button belongs to the first player, not to the loop that takes the taps.
    players.at(0)->tap(TitleScreen::INQUIRY_PART);
    EXPECT_EQ(takeSounds(), Lines{"se_001"});
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_TRUE(opened[0].starts_with("https://"));
    // The address carries a version parameter; its value is left open, so the test doesn't depend
    // on the current version.
    EXPECT_NE(opened[0].find("/contact/?v="), std::string::npos);
    EXPECT_TRUE(hub.ws().inits.empty());
    EXPECT_TRUE(usable());
}

} // namespace
} // namespace vesk::boot
