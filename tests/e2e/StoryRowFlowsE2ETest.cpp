// The story menu's scenario rows against the devserver, on game data of the test's own: each row
// of the table seeds the player's stamina and keys, may inject a reply to the start, taps a row of
// the first chapter and answers the dialogs, and checks the commands, the dialogs and the
// hand-over that followed.

#include "devserver/DevServer.hpp"
#include "e2e/DeferredChannel.hpp"
#include "vesk/adventure/StoryWorld.hpp"

#include "vesk/data/Messages.hpp"
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace vesk::e2e {
namespace {

using devserver::test::DevClient;
using Lines = std::vector<std::string>;

// Must name the same device as DEVICE_TEXT below: the client connects with this one, and the
// seeded player is stored under the text.
const native::ws::Uiid DEVICE = devserver::test::testDevice(0x21);
constexpr const char* DEVICE_TEXT = "0123abcd-0000-4000-8000-000000000021";

// Names for the command ids compared with the channel's sent list, so the table reads as a
// sequence of requests.
constexpr int STOCK = data::CmdGetSpecifiedItems::CMD;
constexpr int START = data::CmdStartStory::CMD;
constexpr int STATUS = data::CmdGetUserStatus::CMD;

// The id doubles as the title. Category and scene are the same throughout, and the callers below
// pass storyId 1, which places their rows in one chapter.
nlohmann::json scenario(const std::string& id, int storyId, int stamina)
{
    return {{"id", id},    {"category", 1},      {"storyId", storyId},
            {"title", id}, {"stamina", stamina}, {"scenes", {"s1"}}};
}

// The sample items with the test's chapter 1: a free row, a row of 10 stamina, a row needing two of
// key 201, and a row whose reading asks for keys 201 and 202.
std::string gameData(bool omitList, const std::vector<nlohmann::json>& extra = {})
{
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str());
    // Needs two of key 201, so a player seeded with one is refused. The name given here is the one
    // the shortage dialog quotes.
    auto keyed = scenario("story_main/story_main_01/story_main_01_03", 1, 0);
    keyed["keyItemId"] = 201;
    keyed["numKeys"] = 2;
    keyed["keyItemName"] = "鍵 1";
    auto reading = scenario("story_main/story_main_01/story_main_01_04", 1, 0);
    reading["keys"] = {{{"characterId", 1}, {"keyItemId", 201}, {"num", 1}, {"keyItemName", "鍵 1"}},
                       {{"characterId", 2}, {"keyItemId", 202}, {"num", 1}, {"keyItemName", "鍵 2"}}};
    // Replaces the sample's scenarios instead of adding to them. The order matters: Row::row is an
    // index into this list, with 0 free, 1 costing stamina, 2 needing keys and 3 asking for keys
    // while reading.
    doc["scenarios"] = {scenario("story_main/story_main_01/story_main_01_01", 1, 0),
                        scenario("story_main/story_main_01/story_main_01_02", 1, 10), keyed, reading};
    for (const auto& more : extra) {
        doc["scenarios"].push_back(more);
    }
    // Also governs whether the stock reply lists the keys. With the list omitted, the key row
    // expects the general shortage text in place of the one that names the key.
    doc["omitRecoveryItemList"] = omitList;
    return doc.dump();
}

// Key 202 is left out on purpose of the items, so the reading row can show that a key the player
// doesn't hold is counted as 0.
std::string seed(int stamina, int keys)
{
    nlohmann::json player{{"uiid", DEVICE_TEXT},
                          {"name", "Alpha"},
                          {"stamina", stamina},
                          {"maxStamina", 60},
                          {"items", {{"201", keys}}}};
    return nlohmann::json{{"players", {player}}}.dump();
}

// Adds a devserver and its connection to the story world. startServer() has to run before
// openTheFirstChapter(), which hands the channel to the story, and both are repeated for each row.
class StoryRowFlowsE2ETest : public adventure::testing::StoryWorld {
protected:
    void startServer(const std::string& data, const std::string& players)
    {
        devserver::DevServerOptions options;
        options.seedJson = players;
        options.gameDataJson = data;
        options.keyHex = "0aff10";
        options.admin = true;
        // Built in order of dependence: the port and key are read from the started server, and the
        // channel wraps the client.
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        client = std::make_unique<DevClient>(server->port(), DEVICE, server->key());
        deferred = std::make_unique<DeferredChannel>(*client);
        const auto status =
            std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(client->call(data::CmdGetUserStatus{}));
        ASSERT_TRUE(status && status->userStatus);
        // The current status is global, so it is overwritten from the server's reply for each row.
        // Otherwise a row would start with the stamina of the one before it.
        Vesk::currentStatus = model::UserStatus::fromCmddUserStatus(*status->userStatus);
    }
    // The forced menu's chapter list, then the first chapter's rows.
    void openTheFirstChapter()
    {
        open(std::make_shared<screenparam::ScreenJumpParam>("urn:adv:main"), deferred.get());
        // The message looks for a recorded error first, since the selector can be missing without
        // one and front() on an empty list is undefined.
        ASSERT_TRUE(story->selector()) << (rig.errors.empty() ? "" : rig.errors.front());
        endRanges();
        deferred->deliver();
        auto& chapters = *selector().chapterList();
        ASSERT_EQ(chapters.dataProvider().size(), 1u);
        chapters.setSelectedIndex(0);
        // The scenario list is looked up after this delivery, once replies to the chapter
        // selection have been handed over.
        deferred->deliver();
        ASSERT_TRUE(selector().scenarioList());
        ASSERT_EQ(selector().scenarioList()->dataProvider().size(), 4u);
        // Drops the commands that opening the menu caused, so a row's expected list begins with
        // its own tap.
        deferred->sent.clear();
    }

    // Declared in order of dependence, so that destruction runs channel, client, server even when
    // a failed assertion leaves the test early.
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<DevClient> client;
    std::unique_ptr<DeferredChannel> deferred;
};

// One flow and its outcome. The defaults describe a player with full stamina and no keys, no
// injected reply and a start that never hands over.
struct Row {
    const char* name;
    int row;
    int stamina = 60;
    int keys = 0;
    bool omitList = false;
    // A reply the devserver gives the start once instead of its own.
    int injected = 0;
    // "tap", "deliver", "yes", "no", "ok", "recovered".
    Lines steps;
    // What the dialogs showed, in order ("confirm" for the reading's confirmation).
    Lines shown;
    std::vector<int> sent;
    // How many times the story is expected to hand over to the reading screen: once for a started
    // row, otherwise not at all.
    int selects = 0;
    std::map<std::uint32_t, std::int32_t> keyStock{};
    int networkErrors = 0;
};

TEST_F(StoryRowFlowsE2ETest, EveryRowFlowAgainstTheDevserver)
{
    const std::string lowStamina = adventure::StorySelector::LOW_STAMINA;
    // The costed rows give consent and stock reply in both orders, and both must lead to one
    // START. Declining while the stock is pending must not start anything when the late reply
    // arrives, and the second tap asks for the stock again, hence STOCK, STOCK, START. With 9
    // stamina against a cost of 10 no START is sent, not even after a recovery: the player has to
    // tap again.
    const std::vector<Row> rows{
        {"a free row starts at once", 0, 60, 0, false, 0, {"tap", "deliver"}, {}, {START}, 1},
        {"a costed row, consent first",
         1,
         60,
         0,
         false,
         0,
         {"tap", "yes", "deliver"},
         {"confirm"},
         {STOCK, START},
         1},
        {"a costed row, stock first",
         1,
         60,
         0,
         false,
         0,
         {"tap", "deliver", "yes", "deliver"},
         {"confirm"},
         {STOCK, START},
         1},
        {"no while the stock is pending, then the same row again",
         1,
         60,
         0,
         false,
         0,
         {"tap", "no", "deliver", "tap", "yes", "deliver"},
         {"confirm", "confirm"},
         {STOCK, STOCK, START},
         1},
        {"too little stamina, recovery refused",
         1,
         9,
         0,
         false,
         0,
         {"tap", "yes", "deliver", "no"},
         {"confirm", lowStamina},
         {STOCK}},
        {"too little stamina, recovered",
         1,
         9,
         0,
         false,
         0,
         {"tap", "yes", "deliver", "yes", "recovered"},
         {"confirm", lowStamina},
         {STOCK}},
        {"one key of two",
         2,
         60,
         1,
         false,
         0,
         {"tap", "yes", "deliver", "ok"},
         {"confirm", "鍵 1 が不足しています"},
         {STOCK}},
        {"a stock reply without the key",
         2,
         60,
         1,
         true,
         0,
         {"tap", "yes", "deliver", "ok"},
         {"confirm", "キーが不足しています"},
         {STOCK}},
        {"a status mismatch reloads the status",
         0,
         60,
         0,
         false,
         data::CmdErrorStatusMismatch::CMD,
         {"tap", "deliver"},
         {},
         {START, STATUS}},
        {"another reply is a network error",
         0,
         60,
         0,
         false,
         data::CmdErrorOnServer::CMD,
         {"tap", "deliver"},
         {},
         {START},
         0,
         {},
         1},
        {"the reading's keys are counted",
         3,
         60,
         3,
         false,
         0,
         {"tap", "deliver"},
         {},
         {START, STOCK},
         1,
         {{201, 3}, {202, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startServer(gameData(row.omitList), seed(row.stamina, row.keys));
        // Applies to the first START alone. It is set before the menu opens, which is harmless
        // because the fault is bound to that command's id.
        if (row.injected != 0) {
            const auto fault = "/_admin/fault?cmd=" + std::to_string(START) +
                               "&reply=" + std::to_string(row.injected) + "&count=1";
            ASSERT_EQ(devserver::test::httpGet(server->port(), fault).status, 200);
        }
        openTheFirstChapter();
        // A fatal assertion inside a helper returns from that helper only. Without this check the
        // steps would go on with a missing selector or list.
        if (HasFatalFailure()) {
            return;
        }
        std::vector<std::shared_ptr<screenparam::ADVScreenParam>> selected;
        // The parameter is taken while the event is being handled, so each hand-over is stored
        // with the values it had at that moment.
        const auto listener = story->addEventListener(adventure::Story::ADV, [&](engine::Event&) {
            selected.push_back(args->parameterAs<screenparam::ADVScreenParam>());
        });
        Lines shown;
        for (const std::string& step : row.steps) {
            if (step == "tap") {
                // Setting the index stands in for a touch on the row. The row that taps twice sets
                // the same index again and expects it to count as a new choice.
                selector().scenarioList()->setSelectedIndex(row.row);
            } else if (step == "deliver") {
                deferred->deliver();
            } else if (step == "recovered") {
                // Stands for the end of the recovery flow, which isn't played here. The callback
                // is present only if answering yes to the low stamina dialog asked for a recovery.
                ASSERT_TRUE(recoveryDone);
                recoveryDone();
            } else {
                const auto dialog = popUp();
                ASSERT_TRUE(dialog) << "no dialog for " << step;
                // Noted before the answer is given, while the dialog is still there to be read.
                // "yes" then becomes the part name "popup_yes_btn".
                shown.push_back(std::dynamic_pointer_cast<common::Confirmation>(dialog) ? "confirm"
                                                                                        : popUpText());
                answer("popup_" + step + "_btn");
            }
        }
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(deferred->sent, row.sent);
        // Dialogs are recorded only when a step answers them, so one that nobody expected would be
        // missing from shown; this catches it.
        EXPECT_FALSE(popUp());
        // The streamed part is evaluated only on failure, when the list has at least one entry, so
        // front() isn't reached on an empty one.
        EXPECT_TRUE(deferred->errors.empty()) << deferred->errors.front();
        EXPECT_EQ(static_cast<int>(selected.size()), row.selects);
        EXPECT_EQ(deferred->networkErrors(), row.networkErrors);
        // The list stays disabled after a hand-over and also after a network error. A refusal, a
        // cancel or a status mismatch gives it back, so the player can choose again.
        EXPECT_EQ(selector().scenarioList()->isEnabled(), row.selects == 0 && row.networkErrors == 0)
            << "a refused, cancelled or failed start enables the list again";
        if (!selected.empty()) {
            // Rows whose scenario asks for no keys while reading expect an empty map. The reading
            // row expects 201 at 3 and 202 at 0.
            EXPECT_EQ(selected.front()->keyStockDic, row.keyStock);
            EXPECT_EQ(selected.front()->returnLink, "urn:adv:main");
            EXPECT_TRUE(selected.front()->disableExitButton);
        }
        // Stage and pop-ups belong to the fixture and outlive the row, so they are emptied by hand
        // before the connection goes away.
        stage->removeChildren(true);
        shownPopUps->removeAllPopUps(true);
        // Cleared so that a later "recovered" step can't pass on a callback left over from an
        // earlier row.
        recoveryDone = {};
        deferred.reset();
        client.reset();
        server.reset();
    }
}

} // namespace
} // namespace vesk::e2e
