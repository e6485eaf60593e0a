/*
 * Drives the stamina recovery dialogs from the first pop-up to the last answer against a real
 * devserver, with one table row per way the flow can end. A row seeds the player, may arrange a
 * failed send, a server error or a stale client status, and lists the answers to give. Requests
 * pass through a DeferredChannel, so replies arrive when play() delivers them, between one answer
 * and the next pop-up. Afterwards the row compares the dialogs shown, the commands sent, the
 * client's status and what the server stored. Server, client and channel are rebuilt for each row,
 * so nothing spent in one row reaches the next.
 */
#include "devserver/DevServer.hpp"
#include "e2e/DeferredChannel.hpp"
#include "vesk/common/display/Projects.hpp"
#include "vesk/common/display/popup/HealingItemDialog.hpp"
#include "vesk/common/display/popup/OkDialog.hpp"
#include "vesk/common/display/popup/YesNoDialog.hpp"
#include "vesk/model/ItemService.hpp"

#include "vesk/common/display/ControlTestSupport.hpp"
#include "vesk/common/display/StockedAssets.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/TouchPhase.hpp"
#include "engine/ui/Button.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <fstream>
#include <sstream>

namespace vesk::e2e {
namespace {

using devserver::test::DevClient;
using namespace vesk::common;

// The binary form of the uiid that seed() writes as text. The two must stay equal byte for byte,
// or the client would connect as a device other than the seeded player.
const native::ws::Uiid DEVICE{0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x0f};

// Takes the sample game data and overrides a single flag, so item definitions come from the
// content file. If that file can't be opened the text is empty and the parse throws, which fails
// the test before a server starts.
std::string gameData(bool omitList)
{
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str());
    doc["omitRecoveryItemList"] = omitList;
    return doc.dump();
}

// Maximum stamina is fixed at 60, which gives the table its numbers: a full recovery ends at 60,
// and a half recovery from 10 adds 30 and ends at 40. Item counts are keyed by id as strings, "32"
// for half and "33" for full, and a count of 0 is written out, not left off.
std::string seed(int jewels, int stamina, int half, int full)
{
    nlohmann::json player{{"uiid", "0123abcd-0000-4000-8000-00000000000f"},
                          {"name", "Alpha"},
                          {"jewels", jewels},
                          {"stamina", stamina},
                          {"maxStamina", 60},
                          {"items", {{"32", half}, {"33", full}}}};
    return nlohmann::json{{"players", {player}}}.dump();
}

// Asks over the client itself and not over the channel, so these requests don't appear in the
// channel's sent list. Gives null when the reply has another type or carries no status; callers
// assert on that before using it.
std::shared_ptr<model::UserStatus> fetchStatus(DevClient& client)
{
    const auto resp =
        std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(client.call(data::CmdGetUserStatus{}));
    return resp && resp->userStatus ? model::UserStatus::fromCmddUserStatus(*resp->userStatus) : nullptr;
}

// What a pop-up shows: the chooser's buttons (a "-" marks a disabled one), else the message.
std::string describe(PopUpDialogBase& popUp)
{
    // With one half item and no full item the result reads "chooser: A B -C", in the order the
    // dialog holds its buttons. Order, labels and enabled state are therefore all checked by one
    // string comparison.
    if (auto* chooser = dynamic_cast<HealingItemDialog*>(&popUp)) {
        std::string text = "chooser:";
        for (const auto& button : chooser->buttons()) {
            text += " " + std::string(button->isEnabled() ? "" : "-") + button->label();
        }
        return text;
    }
    if (auto* notice = dynamic_cast<OkDialog*>(&popUp)) {
        return dynamic_cast<engine::TextField&>(*notice->messageField()).text();
    }
    if (auto* question = dynamic_cast<YesNoDialog*>(&popUp)) {
        // The text is read from the last child of the group, so a child added after it would break
        // this cast. A reference cast throws when the type is wrong, which ends the test instead
        // of recording a wrong text.
        const auto& group = dynamic_cast<engine::DisplayObjectContainer&>(*question->messageGroup());
        return dynamic_cast<engine::TextField&>(*group.childAt(group.numChildren() - 1)).text();
    }
    // An unknown kind of pop-up still gets an entry, which then differs from the texts the rows
    // expect.
    return "?";
}

// Holds what a row's helpers share: the channel that play() delivers from and the list of texts it
// fills. The test body replaces the channel and clears the list before it starts each flow.
class StaminaRecoveryFlowTest : public common::testing::ControlTest {
protected:
    StaminaRecoveryFlowTest()
    {
        // Stocked before a dialog is started, since the flow is handed these assets when it
        // begins.
        assets->stockProject(Projects::POPUP().id);
        assets->stockProject(Projects::COMMON6().id);
    }

    // Answers each pop-up in turn: a chooser takes an item id or "overlay", the others a part.
    void play(std::deque<std::string> answers)
    {
        // Each round delivers first, because the next pop-up may depend on a reply to the previous
        // answer. An empty stage after delivery means the flow has ended. Otherwise the topmost
        // child is the pop-up to answer, and an answer that opens another one leads to a further
        // round.
        for (;;) {
            channel->deliver();
            if (stage->numChildren() == 0) {
                return;
            }
            auto& popUp = dynamic_cast<PopUpDialogBase&>(*stage->childAt(stage->numChildren() - 1));
            popUp.validate();
            auto& player = lastPlayer();
            player.finish();
            // Recorded before the answer is looked up, so that a pop-up without a scripted answer
            // is named in the failure message and kept in the list.
            shown.push_back(describe(popUp));
            ASSERT_FALSE(answers.empty()) << "no answer for " << shown.back();
            const std::string answer = answers.front();
            answers.pop_front();
            if (auto* chooser = dynamic_cast<HealingItemDialog*>(&popUp)) {
                choose(*chooser, answer);
            } else {
                player.tap(answer);
                // Finished a second time after the tap, before the next round delivers and looks
                // at the stage again.
                player.finish();
            }
        }
    }

    void choose(HealingItemDialog& chooser, const std::string& answer)
    {
        if (answer == "overlay") {
            // Began and Ended share touch id 1 and the same point, so together they form one tap
            // near the stage's corner instead of a drag.
            stage->touchAt(1, engine::TouchPhase::Began, {4, 4});
            stage->touchAt(1, engine::TouchPhase::Ended, {4, 4});
            return;
        }
        // Matches on the button's name, which holds the item id such as "1" or "32", whereas
        // describe() prints the label. The event is dispatched directly and the enabled state
        // isn't consulted here.
        for (const auto& button : chooser.buttons()) {
            if (button->name() == answer) {
                button->dispatchEventWith(engine::Button::TRIGGERED);
                return;
            }
        }
        FAIL() << "no button " << answer;
    }

    // Shared by all rows, unlike the channel, since the flow takes it as a shared pointer.
    std::shared_ptr<common::testing::StockedAssets> assets =
        std::make_shared<common::testing::StockedAssets>();
    std::unique_ptr<DeferredChannel> channel;
    std::vector<std::string> shown;
};

TEST_F(StaminaRecoveryFlowTest, EveryEndOfTheFlowAgainstTheDevserver)
{
    // Whole texts are compared, line breaks included, so a change of wording in a dialog has to be
    // repeated here.
    const std::string recovered = "行動力を回復しました。";
    const std::string jewelQuestion = "ジュエルを1個使って\n行動力を回復しますか？";
    const std::string retry = "通信エラーが発生しました。\n\n再試行しますか？";
    // Fits the rows with one half item and no full one. The jewel button stays enabled even with 3
    // jewels, as the shortage is reported after the request and not in the chooser.
    const std::string allButtons = "chooser: ジュエルで全回復 アイテムで半回復 -アイテムで全回復";
    struct Row {
        const char* name;
        int jewels, stamina, half, full;
        bool omitList = false;
        bool mismatch = false;
        // How many sends of command 80810 fail before one gets through. A failed send isn't listed
        // in sent: with 1 failure and a retry the row expects 80810 once, with 2 failures not at
        // all.
        int failedSends = 0;
        std::deque<std::string> answers;
        std::vector<std::string> shown;
        std::vector<int> sent;
        int jewelsAfter;
        int staminaAfter;
        std::vector<std::string> errors{};
        // A command the devserver answers once with a server error (990101).
        int serverError = 0;
    };
    const std::vector<Row> rows{
        {"no items",
         0,
         10,
         0,
         0,
         false,
         false,
         0,
         {"popup_ok_btn"},
         {"行動力回復アイテムを持っていません。"},
         {81300},
         0,
         10},
        {"no list",
         20,
         10,
         1,
         1,
         true,
         false,
         0,
         {"popup_ok_btn"},
         {"行動力回復アイテムを持っていません。"},
         {81300},
         20,
         10},
        {"jewels",
         20,
         10,
         1,
         0,
         false,
         false,
         0,
         {"1", "popup_yes_btn", "popup_ok_btn"},
         {allButtons, jewelQuestion, recovered},
         {81300, 80810},
         15,
         60},
        {"half tea",
         20,
         10,
         1,
         0,
         false,
         false,
         0,
         {"32", "popup_yes_btn", "popup_ok_btn"},
         {allButtons, "オリジナルティーを1個使って\n行動力を回復しますか？", recovered},
         {81300, 80710},
         20,
         40},
        {"dismissed", 20, 10, 1, 0, false, false, 0, {"overlay"}, {allButtons}, {81300}, 20, 10},
        {"answered no",
         20,
         10,
         1,
         0,
         false,
         false,
         0,
         {"1", "popup_no_btn"},
         {allButtons, jewelQuestion},
         {81300},
         20,
         10},
        {"jewels short",
         3,
         10,
         1,
         0,
         false,
         false,
         0,
         {"1", "popup_yes_btn", "popup_ok_btn"},
         {"chooser: ジュエルで全回復 アイテムで半回復 -アイテムで全回復", jewelQuestion,
          "ジュエル不足です。"},
         {81300, 80810},
         3,
         10},
        {"already full",
         20,
         60,
         1,
         0,
         false,
         false,
         0,
         {"1", "popup_yes_btn", "popup_ok_btn"},
         {allButtons, jewelQuestion, "行動力はすでに回復済みのため、\nジュエル消費は行われませんでした。"},
         {81300, 80810},
         20,
         60},
        {"mismatch",
         20,
         10,
         1,
         0,
         false,
         true,
         0,
         {"1", "popup_yes_btn"},
         {allButtons, jewelQuestion},
         {81300, 80810},
         20,
         10,
         {"CmdErrorStatusMismatch"}},
        {"server error to the jewels",
         20,
         10,
         1,
         0,
         false,
         false,
         0,
         {"1", "popup_yes_btn"},
         {allButtons, jewelQuestion},
         {81300, 80810},
         20,
         10,
         {},
         80810},
        {"server error to the tea",
         20,
         10,
         1,
         0,
         false,
         false,
         0,
         {"32", "popup_yes_btn"},
         {allButtons, "オリジナルティーを1個使って\n行動力を回復しますか？"},
         {81300, 80710},
         20,
         10,
         {},
         80710},
        {"failed send, retried",
         20,
         10,
         1,
         0,
         false,
         false,
         1,
         {"1", "popup_yes_btn", "popup_yes_btn", "popup_ok_btn"},
         {allButtons, jewelQuestion, retry, recovered},
         {81300, 80810},
         15,
         60},
        {"failed send, not retried",
         20,
         10,
         1,
         0,
         false,
         false,
         2,
         {"1", "popup_yes_btn", "popup_yes_btn", "popup_close_btn"},
         {allButtons, jewelQuestion, retry, retry},
         {81300},
         20,
         10},
    };
    // A failing EXPECT lets the remaining rows run, while a failing ASSERT in this body ends the
    // test; the trace names the row in both cases.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        devserver::DevServerOptions options;
        options.seedJson = seed(row.jewels, row.stamina, row.half, row.full);
        options.gameDataJson = gameData(row.omitList);
        options.keyHex = "0aff10";
        options.admin = true;
        devserver::DevServer server(options);
        server.start();
        // Set before the client connects, for one reply. The status fetch below is a different
        // command and doesn't use it up, so the error meets the recovery request.
        if (row.serverError != 0) {
            const auto fault =
                "/_admin/fault?cmd=" + std::to_string(row.serverError) + "&reply=990101&count=1";
            ASSERT_EQ(devserver::test::httpGet(server.port(), fault).status, 200);
        }
        DevClient client(server.port(), DEVICE, server.key());
        channel = std::make_unique<DeferredChannel>(client);
        channel->failCommand = 80810;
        channel->failSends = row.failedSends;
        engine::EventDispatcher serverEvent;
        int announced = 0;
        const auto listener = serverEvent.addEventListener(model::ItemService::USER_STATUS_UPDATED,
                                                           [&](engine::Event&) { ++announced; });
        auto status = fetchStatus(client);
        ASSERT_TRUE(status);
        // Makes the client believe in 21 jewels while the server holds 20. The service reads this
        // same object through the lambda below, so the change has to come before the flow starts.
        if (row.mismatch) {
            status->jewels = row.jewels + 1;
        }
        model::ItemService items(
            *channel, [&] { return status; }, serverEvent);
        shown.clear();
        int callbacks = 0;

        HealingItemDialog::start(assets, {*channel, items, popUps}, [&] { ++callbacks; });
        play(row.answers);

        // Exactly one callback is due however the flow ends: recovered, refused, dismissed,
        // answered no, or given up after failed sends.
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(channel->sent, row.sent);
        EXPECT_EQ(channel->errors, row.errors);
        EXPECT_EQ(popUps.popUpCount(), 0U);
        // Fetched anew, so the expected amounts are checked against the server's own record and
        // not the client's copy.
        const auto stored = fetchStatus(client);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->jewels, row.jewelsAfter);
        EXPECT_EQ(stored->stamina, row.staminaAfter);
        // True when the second command got a regular reply, even one that refuses. "jewels short"
        // and "already full" count too: nothing is spent, yet the status is announced once. The
        // row that gives up retrying has one sent command and expects no announcement.
        const bool applied = row.sent.size() == 2 && !row.mismatch && row.serverError == 0;
        EXPECT_EQ(announced, applied ? 1 : 0);
        if (applied) {
            EXPECT_EQ(std::tie(status->jewels, status->stamina), std::tie(stored->jewels, stored->stamina));
        }
    }
}

} // namespace
} // namespace vesk::e2e
