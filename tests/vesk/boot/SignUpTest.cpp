/*
 * Checks the sign-up from the form through the confirmation, the registration and the game start
 * to the stored login data. SignUpFormDialog::check is tested alone with plain strings, then the
 * flow is driven by tapping dialogs and answering the commands it sends through the fake hub. The
 * fixture's helpers must be called in the flow's own order, since they dereference the current
 * form or confirmation without testing it for null. Refusals, failed sends and a declined
 * confirmation must lead back to a form that still holds the entered record.
 */
#include "vesk/boot/SignUpConfirmDialog.hpp"
#include "vesk/boot/SignUpFlow.hpp"
#include "vesk/boot/SignUpFormDialog.hpp"

#include "TitleTestSupport.hpp"

#include "vesk/Vesk.hpp"
#include "vesk/common/display/popup/CommandRetryDialog.hpp"

#include "engine/display/DisplayObjectContainer.hpp"
#include "engine/ui/Callout.hpp"
#include "engine/ui/TextInput.hpp"

namespace vesk::boot {
namespace {

using Field = SignUpFormDialog::Field;
using Lines = std::vector<std::string>;

// field is the input to blame, or None when the entries pass. clear tells whether the typed value
// is to be erased: true in the out-of-range rows, false where the input was empty.
struct CheckRow {
    const char* name;
    const char* nickname;
    const char* month;
    const char* day;
    Field field;
    std::string message;
    bool clear;
};

// Checking stops at the first fault: the first row has four empty inputs and reports the name
// alone. Month 0 with an empty day reports the month, so the month's range comes before the
// missing day. 2/29 passes though no year is asked for, while 2/30 and 4/31 fail.
TEST(SignUpFormCheckTest, ReportsTheFirstFaultInOrder)
{
    const CheckRow rows[] = {
        {"", "", "", "", Field::Name, "名前が入力されていません", false},
        {"アイ", "", "", "", Field::Nickname, "ニックネームが入力されていません", false},
        {"アイ", "あい", "", "", Field::Month, "誕生日の月が入力されていません", false},
        {"アイ", "あい", "0", "", Field::Month, "誕生日の月が範囲外の値です", true},
        {"アイ", "あい", "13", "1", Field::Month, "誕生日の月が範囲外の値です", true},
        {"アイ", "あい", "2", "", Field::Day, "誕生日の日が入力されていません", false},
        {"アイ", "あい", "2", "30", Field::Day, "誕生日の日が範囲外の値です", true},
        {"アイ", "あい", "4", "31", Field::Day, "誕生日の日が範囲外の値です", true},
        {"アイ", "あい", "6", "0", Field::Day, "誕生日の日が範囲外の値です", true},
        {"アイ", "あい", "2", "29", Field::None, "", false},
        {"アイ", "あい", "12", "31", Field::None, "", false},
        {"アイ", "あい", "09", "30", Field::None, "", false},
    };
    for (const CheckRow& row : rows) {
        // The names repeat between rows, so month and day are what identify a failing one.
        SCOPED_TRACE(std::string(row.month) + "/" + row.day);
        const auto result = SignUpFormDialog::check(row.name, row.nickname, row.month, row.day);
        EXPECT_EQ(result.field, row.field);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(result.clear, row.clear);
        EXPECT_EQ(result.data.has_value(), row.field == Field::None);
    }
    // A leading zero is accepted and lost in the parsed record: "02" becomes the number 2.
    const auto passed = SignUpFormDialog::check("アイ", "あい", "02", "29");
    EXPECT_EQ(passed.data, (SignUpData{"アイ", "あい", 2, 29}));
}

// Owns the container the flow puts its dialogs in, the flow itself and a count of how often it
// reported completion. The hub is connected up front, so the tests begin at the form rather than
// at a handshake.
class SignUpTest : public testing::TitleWorld {
public:
    SignUpTest() { hub.connect(); }
    // Runs before the members are destroyed, so the dialogs are disposed while the flow still
    // exists.
    ~SignUpTest() override { boot->removeChildren(true); }

    void start()
    {
        // The option function returns a constant, so what the flow takes from it is the same on
        // each run.
        flow = std::make_unique<SignUpFlow>(
            *boot, nullptr, [this] { ++done; }, SignUpFlow::Options{[] { return 1.75e12; }});
        flow->start();
    }
    // The form, opened and filled in.
    SignUpFormDialog& openForm()
    {
        // The flow must be showing its form here; form() is null while a refusal message is open.
        auto& form = *flow->form();
        open(form);
        return form;
    }
    void fill(SignUpFormDialog& form, const SignUpData& data)
    {
        form.input(Field::Name)->setText(data.givenName);
        form.input(Field::Nickname)->setText(data.nickname);
        form.input(Field::Month)->setText(std::to_string(data.month));
        form.input(Field::Day)->setText(std::to_string(data.dayOfMonth));
    }
    // Gives the texts in the order name, nickname, month, day, so that one comparison covers the
    // whole form.
    [[nodiscard]] Lines inputs(const SignUpFormDialog& form) const
    {
        Lines texts;
        for (const Field field : {Field::Name, Field::Nickname, Field::Month, Field::Day}) {
            texts.push_back(form.input(field)->text());
        }
        return texts;
    }
    void submit(SignUpFormDialog& form)
    {
        auto& player = playerOf(form);
        player.tap("popup_ok_btn");
        player.finish();
    }
    void confirm(bool yes)
    {
        auto& confirmation = *flow->confirmation();
        answer(confirmation, yes ? "popup_yes_btn" : "popup_no_btn");
    }
    void registerReply(std::uint32_t status)
    {
        // The same player id is used in the game start's answer and is expected in the login data
        // at the end.
        data::CmdPlayerRegisterResp resp;
        resp.status = status;
        resp.playerId = 7;
        hub.replyToLast(resp);
    }
    void gameStartReply(std::uint32_t status)
    {
        data::CmdGameStartResp resp;
        resp.status = status;
        resp.playerId = 7;
        resp.name = std::string("アイ");
        hub.replyToLast(resp);
    }
    // Form, confirmation, yes: the registration is on its way.
    void signUp(const SignUpData& data)
    {
        auto& form = openForm();
        fill(form, data);
        submit(form);
        confirm(true);
    }

    // Declared before the flow, which was given a reference to it, and so destroyed after it.
    std::shared_ptr<engine::DisplayObjectContainer> boot = std::make_shared<engine::DisplayObjectContainer>();
    std::unique_ptr<SignUpFlow> flow;
    int done = 0;
    const SignUpData data{"アイ", "あいちゃん", 2, 29};
};

TEST_F(SignUpTest, TheFormShowsItsFaultInACalloutUnderTheInput)
{
    stage->addChild(boot);
    start();
    // Holds the form alive after the flow has moved on to the confirmation; without it the
    // reference below could dangle when disposed() is asked at the end.
    const auto kept = flow->form();
    auto& form = openForm();
    EXPECT_EQ(playerOf(form).log.front(), "start /popup_name_input");
    EXPECT_EQ(form.input(Field::Name)->maxChars(), 5U);
    EXPECT_EQ(form.input(Field::Nickname)->maxChars(), 8U);
    EXPECT_EQ(form.input(Field::Month)->maxChars(), 2U);
    // The letter is dropped on entry, so the month check doesn't meet it.
    form.input(Field::Month)->insertText("1a");
    EXPECT_EQ(form.input(Field::Month)->text(), "1");

    // Month 13 is out of range, so that input is emptied and the valid day stays. The form remains
    // open for another try.
    fill(form, {"アイ", "あい", 13, 1});
    submit(form);
    ASSERT_NE(form.callout(), nullptr);
    EXPECT_EQ(form.input(Field::Month)->text(), "");
    EXPECT_EQ(form.input(Field::Day)->text(), "1");
    EXPECT_FALSE(form.disposed());
    EXPECT_EQ(flow->state(), SignUpFlow::State::Form);

    fill(form, data);
    submit(form);
    EXPECT_EQ(form.callout(), nullptr);
    EXPECT_TRUE(form.disposed());
    EXPECT_EQ(flow->state(), SignUpFlow::State::Confirmation);
}

TEST_F(SignUpTest, AnyAnswerButYesRefillsTheForm)
{
    start();
    auto& form = openForm();
    fill(form, data);
    submit(form);
    EXPECT_EQ(SignUpConfirmDialog::birthdayText(flow->confirmation()->signUpData()), "2月29日");
    confirm(false);
    // The flow offers a form again, filled from the record: the month comes back as "2", without
    // padding.
    EXPECT_EQ(inputs(openForm()), (Lines{"アイ", "あいちゃん", "2", "29"}));
    EXPECT_EQ(hub.sentCount(), 0U);
}

TEST_F(SignUpTest, ARegistrationAndGameStartStoreTheLoginData)
{
    start();
    signUp(data);
    const auto sent = lastSentAs<data::CmdPlayerRegister>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->name, "アイ");
    EXPECT_EQ(sent->nickname, "あいちゃん");
    EXPECT_EQ(sent->birthmonth, 2U);
    EXPECT_EQ(sent->birthday, 29U);
    EXPECT_EQ(sent->platform, 1U);
    registerReply(0);
    // A status of 0 makes the flow send the game start by itself. Completion is reported after
    // that second answer, not after the registration.
    const auto start = lastSentAs<data::CmdGameStart>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->uiid, vesk::testing::TEST_UIID);
    gameStartReply(0);
    EXPECT_EQ(done, 1);
    ASSERT_NE(Vesk::loginData(), nullptr);
    EXPECT_EQ(Vesk::loginData()->givenName, "アイ");
    EXPECT_DOUBLE_EQ(Vesk::loginData()->playerId, 7);
    EXPECT_TRUE(hub.store->store.contains("loginData"));
}

// The rows share one flow. Each ends with a refilled form on show, which is where signUp() of the
// next row starts. The refused game start has to stay the last row, because the steps after the
// loop carry on from it.
TEST_F(SignUpTest, EveryRefusalShowsItsMessageThenTheFormWithTheRecord)
{
    struct Row {
        const char* name;
        std::function<void(SignUpTest&)> reply;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"forbidden word", [](SignUpTest& t) { t.registerReply(2); }, "登録できない単語が含まれています"},
        {"other status", [](SignUpTest& t) { t.registerReply(1); }, "登録エラーが発生しました"},
        {"error reply", [](SignUpTest& t) { t.hub.replyToLast(data::CmdErrorOnServer{}); },
         "登録エラーが発生しました"},
        {"maintenance",
         [](SignUpTest& t) {
             data::CmdServerMaintenance maintenance;
             maintenance.message = std::string("メンテナンス中");
             t.hub.replyToLast(maintenance);
         },
         "メンテナンス中"},
        {"refused game start",
         [](SignUpTest& t) {
             // The registration succeeds first, so this refusal comes from the second command and
             // still leads back to the form.
             t.registerReply(0);
             t.gameStartReply(1);
         },
         "登録エラーが発生しました"},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        signUp(data);
        row.reply(*this);
        // The form is gone while the message is open and returns once that is closed.
        EXPECT_EQ(flow->form(), nullptr);
        EXPECT_EQ(okMessage(), row.message);
        closeOk();
        ASSERT_NE(flow->form(), nullptr);
        EXPECT_EQ(inputs(openForm()), (Lines{"アイ", "あいちゃん", "2", "29"}));
        EXPECT_EQ(done, 0);
    }
    // Confirming again after a refused game start registers again.
    submit(*flow->form());
    confirm(true);
    // The last command before this was the refused row's game start, so finding a registration
    // here shows that a new one went out.
    EXPECT_NE(lastSentAs<data::CmdPlayerRegister>(), nullptr);
    registerReply(0);
    gameStartReply(0);
    EXPECT_EQ(done, 1);
}

TEST_F(SignUpTest, AFailedSendOffersToSendAgain)
{
    start();
    // One failing answer is queued, so the first send fails and the repeat after "yes" goes
    // through.
    hub.ws().sendAnswers = {3};
    signUp(data);
    auto* retry = topPopUp<common::CommandRetryDialog>();
    ASSERT_NE(retry, nullptr);
    answer(*retry, "popup_yes_btn");
    EXPECT_NE(lastSentAs<data::CmdPlayerRegister>(), nullptr);
    EXPECT_EQ(flow->state(), SignUpFlow::State::Registering);

    // This time the failure hits the game start that follows the accepted registration. Declining
    // the retry brings the filled form back with no further message to close.
    hub.ws().sendAnswers = {3};
    registerReply(0);
    answer(*topPopUp<common::CommandRetryDialog>(), "popup_no_btn");
    ASSERT_NE(flow->form(), nullptr);
    EXPECT_EQ(inputs(openForm()), (Lines{"アイ", "あいちゃん", "2", "29"}));
}

} // namespace
} // namespace vesk::boot
