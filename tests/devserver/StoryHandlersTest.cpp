/*
 * Plays the story commands against a server with two seeded players and a small set of scenarios.
 * Starting a story spends its cost and makes it her current run; an unlock and an end are accepted
 * only for that run, and the end marks the story read and opens others. Small helpers turn replies
 * into short texts, so a test can compare all that is visible of a player before and after a
 * request. The last test checks the sample game data itself.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::as;
using test::DevClient;
using test::testDevice;

// Reader (0x0f) has read the card story; Other (0x0e) has nothing.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Reader", "stamina": 10, "maxStamina": 20,
   "items": {"40": 3}, "reads": ["card_3_01"]},
  {"uiid": "0123abcd-0000-4000-8000-00000000000e", "name": "Other", "stamina": 10, "maxStamina": 20}]})";

// A new player begins with two blue keys. Chapter 14 is one the client has no picture for; card_9_01 is of no
// character 0 to 6. The end of main_01_01 opens the special and the costume story, and names one of them
// twice, itself, and an unknown id.
const std::string GAME_DATA = R"({
  "starterItems": [{"itemId": 41, "num": 2}, {"itemId": 40, "num": 0}],
  "scenarios": [
    {"id": "prologue", "category": 1, "storyId": 0, "title": "序章", "scenes": ["s1", "s2"]},
    {"id": "main_01_01", "category": 1, "storyId": 1, "title": "一話", "scenes": ["s1", "s2", "j1"],
     "keys": [{"characterId": 2, "keyItemId": 41, "num": 2, "keyItemName": "青い鍵"}],
     "unlocks": ["sp_2_01", "cos_0_01", "sp_2_01", "main_01_01", "missing"]},
    {"id": "main_01_02", "category": 1, "storyId": 1, "title": "二話", "stamina": 4,
     "keyItemId": 40, "numKeys": 2, "keyItemName": "鍵"},
    {"id": "main_01_03", "category": 1, "storyId": 1, "title": "三話", "stamina": 11},
    {"id": "main_01_04", "category": 1, "storyId": 1, "title": "四話", "keyItemId": 40, "numKeys": 4,
     "keyItemName": "鍵"},
    {"id": "main_02_01", "category": 1, "storyId": 2, "title": "二章", "locked": true},
    {"id": "main_14_01", "category": 1, "storyId": 14, "title": "十四章"},
    {"id": "sp_2_01", "category": 2, "storyId": 2, "title": "特別", "stamina": 3, "locked": true},
    {"id": "cos_0_01", "category": 3, "storyId": 0, "title": "衣装", "locked": true},
    {"id": "card_3_01", "category": 4, "storyId": 3, "title": "カード"},
    {"id": "card_9_01", "category": 4, "storyId": 9, "title": "範囲外"}]})";

// The request carries the stamina the client believes she has. The server compares it with its own
// value, so the tests must pass her current stamina.
CmdStartStory start(const std::string& id, Uint stamina)
{
    CmdStartStory request;
    request.id = id;
    request.staminaAtRequest = stamina;
    return request;
}

// The scene is fixed at "s2"; the tests vary only the story that is ended.
CmdEndStory end(const std::string& id)
{
    CmdEndStory request;
    request.scriptId = id;
    request.sceneId = "s2";
    return request;
}

CmdGetStoryList stories(Int category)
{
    CmdGetStoryList request;
    request.category = category;
    return request;
}

// The story id is a chapter in category 1 and a character in category 2, as the refused rows for
// chapter -1 and character 7 show.
CmdGetStoryScenarioList rows(Int category, Int storyId)
{
    CmdGetStoryScenarioList request;
    request.category = category;
    request.storyId = storyId;
    return request;
}

// "id+" for a new entry, "id-" for a read one.
std::string listed(DevClient& client, Int category)
{
    // An empty text means a list without entries, while "refused" means another reply came, so the
    // two cannot be mixed up.
    std::string text;
    const auto resp = as<CmdGetStoryListResp>(client.call(stories(category)));
    // The conditional yields a vector of its own, which lives as long as the loop, so a refused or
    // absent list is simply walked as an empty one.
    for (const auto& entry :
         resp && resp->storyList ? *resp->storyList : std::vector<std::shared_ptr<CmddStorySelector>>{}) {
        text += std::to_string(entry->id) + (entry->isNew ? "+ " : "- ");
    }
    return resp ? text : "refused";
}

std::string rowsOf(DevClient& client, Int category, Int storyId)
{
    std::string text;
    const auto resp = as<CmdGetStoryScenarioListResp>(client.call(rows(category, storyId)));
    for (const auto& row : resp && resp->storyScenarioList
                               ? *resp->storyScenarioList
                               : std::vector<std::shared_ptr<CmddStoryScenarioSelector>>{}) {
        text += row->id.value_or("") + (row->isNew ? "+ " : "- ");
    }
    return resp ? text : "refused";
}

// One digit each for main, special, costume and card, in that order: "1000" marks only the main
// stories as new.
std::string newMarks(DevClient& client)
{
    const auto resp = as<CmdGetStoryCategoryListResp>(client.call(CmdGetStoryCategoryList{}));
    if (!resp) {
        return "refused";
    }
    std::string marks;
    for (const bool mark : {resp->mainIsNew, resp->specialIsNew, resp->costumeIsNew, resp->cardIsNew}) {
        marks += mark ? '1' : '0';
    }
    return marks;
}

// Counts of item 40 and item 41 in the order of the reply, so {3, 2} is three keys and two blue
// keys. It is empty when the request is refused.
std::vector<Uint> stock(DevClient& client)
{
    CmdGetSpecifiedItems request;
    request.itemIds = std::vector<Uint>{40, 41};
    std::vector<Uint> counts;
    const auto resp = as<CmdGetSpecifiedItemsResp>(client.call(request));
    for (const auto& item : resp && resp->recoveryItemList ? *resp->recoveryItemList
                                                           : std::vector<std::shared_ptr<CmddItem>>{}) {
        counts.push_back(item->num);
    }
    return counts;
}

Uint staminaOf(DevClient& client)
{
    const auto status = as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{}));
    // The seeds give 20 at most, so 999 cannot be taken for real stamina.
    return status && status->userStatus ? status->userStatus->stamina : 999;
}

// Everything of hers that the read-only commands show.
std::string stateOf(DevClient& client)
{
    // Puts stamina, stock, new marks and lists into one text, so a single comparison finds any
    // change and prints both states when it fails. Her current run is not part of it.
    std::ostringstream text;
    text << "stamina " << staminaOf(client) << " stock";
    for (const auto count : stock(client)) {
        text << ' ' << count;
    }
    text << " new " << newMarks(client);
    for (const Int category : {1, 2, 3, 4}) {
        text << " | " << category << ": " << listed(client, category);
    }
    // Chapter 1 and character 2's special stories are where a wrong start, end or unlock in these
    // tests would show.
    text << "| chapter 1: " << rowsOf(client, 1, 1) << "| special 2: " << rowsOf(client, 2, 2);
    return text.str();
}

std::vector<std::tuple<std::string, std::string>> scenesOf(const CmdStartStoryResp& resp)
{
    std::vector<std::tuple<std::string, std::string>> scenes;
    // An absent list gives no scenes, the same as an empty one.
    for (const auto& scene : resp.sceneList.value_or(std::vector<std::shared_ptr<CmddStorySceneStatus>>{})) {
        scenes.emplace_back(scene->scenarioId.value_or(""), scene->sceneId.value_or(""));
    }
    return scenes;
}

class StoryHandlersTest : public ::testing::Test {
protected:
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, GAME_DATA, true);
    // Declared after the server, whose port and key it needs.
    DevClient reader{server->port(), testDevice(0x0f), server->key()};
};

TEST_F(StoryHandlersTest, ListsHoldHerOpenScenariosInTheGameDataOrderAndMarkTheUnreadNew)
{
    EXPECT_EQ(newMarks(reader), "1000") << "the special and costume stories are locked, the card one read";
    // Chapter 1 appears once for its four scenarios, and chapter 14 is listed although the client
    // has no picture for it.
    EXPECT_EQ(listed(reader, 1), "0+ 1+ 14+ ") << "chapter 2 holds only a locked scenario";
    EXPECT_EQ(listed(reader, 2), "");
    EXPECT_EQ(listed(reader, 3), "");
    EXPECT_EQ(listed(reader, 4), "3- ") << "no character 9";
    EXPECT_EQ(rowsOf(reader, 1, 1), "main_01_01+ main_01_02+ main_01_03+ main_01_04+ ");
    // A chapter without an open scenario gives an empty list, not a refusal.
    EXPECT_EQ(rowsOf(reader, 1, 2), "");

    const auto chapter = as<CmdGetStoryScenarioListResp>(reader.call(rows(1, 1)));
    ASSERT_TRUE(chapter && chapter->storyScenarioList && chapter->storyScenarioList->size() == 4u);
    const auto& row = *chapter->storyScenarioList->at(1);
    // The cost shown is that of main_01_02 in the game data: 4 stamina and two of item 40.
    EXPECT_EQ(std::tuple(row.title, row.stamina, row.keyItemId, row.numKeys, row.keyItemName),
              std::tuple(std::optional<std::string>("二話"), 4, 40, 2, std::optional<std::string>("鍵")));
}

// Each refusal leaves her state as it was, her current run included.
TEST_F(StoryHandlersTest, RefusedRequestsChangeNothing)
{
    // This story is free, so she keeps 10 stamina and the rows below can send 10 as the true
    // value.
    ASSERT_TRUE(as<CmdStartStoryResp>(reader.call(start("main_01_01", 10))));
    // Taken after the start, so it already holds whatever the start changed.
    const auto before = stateOf(reader);
    const struct {
        const char* name;
        // The lambdas capture the client, so they need std::function; each row also names the
        // command number of the refusal it expects.
        std::function<std::shared_ptr<Message>()> send;
        int reply;
    } cases[] = {
        {"unknown category", [&] { return reader.call(stories(5)); }, CmdErrorOnServer::CMD},
        {"category 0", [&] { return reader.call(stories(0)); }, CmdErrorOnServer::CMD},
        {"rows of an unknown category", [&] { return reader.call(rows(9, 1)); }, CmdErrorOnServer::CMD},
        {"rows of character 7", [&] { return reader.call(rows(2, 7)); }, CmdErrorOnServer::CMD},
        {"rows of chapter -1", [&] { return reader.call(rows(1, -1)); }, CmdErrorOnServer::CMD},
        {"unknown scenario", [&] { return reader.call(start("story_main/none", 10)); },
         CmdErrorOnServer::CMD},
        {"no scenario id", [&] { return reader.call(CmdStartStory{}); }, CmdErrorOnServer::CMD},
        {"locked scenario", [&] { return reader.call(start("sp_2_01", 10)); }, CmdErrorOnServer::CMD},
        {"stale stamina", [&] { return reader.call(start("main_01_02", 9)); }, CmdErrorStatusMismatch::CMD},
        {"too little stamina", [&] { return reader.call(start("main_01_03", 10)); }, CmdErrorOnServer::CMD},
        {"too few keys", [&] { return reader.call(start("main_01_04", 10)); }, CmdErrorOnServer::CMD},
        {"end of another story", [&] { return reader.call(end("main_01_02")); }, CmdErrorOnServer::CMD},
        {"end without a story id", [&] { return reader.call(CmdEndStory{}); }, CmdErrorOnServer::CMD},
    };
    for (const auto& c : cases) {
        const auto reply = c.send();
        ASSERT_TRUE(reply) << c.name;
        // The stale row sends 9 while she has 10 and gets CmdErrorStatusMismatch. The row with too
        // little stamina sends the true 10 for a cost of 11 and gets the common error.
        EXPECT_EQ(reply->cmd(), c.reply) << c.name;
        // Compared after each row, so a change is blamed on the request that made it.
        EXPECT_EQ(stateOf(reader), before) << c.name;
    }
    // The state text does not show the run, so it is ended here: this works only if no refused
    // start replaced it and no refused end closed it.
    EXPECT_TRUE(as<CmdEndStoryResp>(reader.call(end("main_01_01")))) << "her run is still the one she began";
}

TEST_F(StoryHandlersTest, AStartSpendsStaminaAndKeysAndAnswersHerReadScenesAndTheGameDataKeys)
{
    const auto costed = as<CmdStartStoryResp>(reader.call(start("main_01_02", 10)));
    ASSERT_TRUE(costed && costed->sceneList && costed->keyList);
    // Both lists are present but empty: she has read none of its scenes, and its game data names
    // no keys for choices.
    EXPECT_TRUE(costed->sceneList->empty());
    EXPECT_TRUE(costed->keyList->empty());
    // 10 - 4 = 6.
    EXPECT_EQ(staminaOf(reader), 6u);
    // Three of item 40 less the two it costs leave 1. She has no blue keys, since a seeded player
    // does not get the starter items.
    EXPECT_EQ(stock(reader), (std::vector<Uint>{1, 0}));

    // A new start replaces her run, and costs nothing when free.
    const auto first = as<CmdStartStoryResp>(reader.call(start("main_01_01", 6)));
    ASSERT_TRUE(first && first->keyList && first->keyList->size() == 1u);
    const auto& key = *first->keyList->front();
    EXPECT_EQ(std::tuple(key.characterId, key.keyItemId, key.num, key.keyItemName),
              std::tuple(2, 41, 2, std::optional<std::string>("青い鍵")))
        << "the keys its choices need, not her stock";
    // Starting a story marks nothing as read.
    EXPECT_TRUE(scenesOf(*first).empty());
    EXPECT_EQ(staminaOf(reader), 6u);
    // The run of main_01_02 was replaced by the start of main_01_01, so it can no longer be ended.
    EXPECT_TRUE(as<CmdErrorOnServer>(reader.call(end("main_01_02"))));

    const auto ended = as<CmdEndStoryResp>(reader.call(end("main_01_01")));
    ASSERT_TRUE(ended && ended->stories);
    std::vector<std::tuple<std::string, Int>> opened;
    for (const auto& story : *ended->stories) {
        opened.emplace_back(story->storyName.value_or(""), story->category);
    }
    // The five ids in the game data come down to two: the second sp_2_01, the story itself, which
    // was never locked, and the unknown id are left out. The order of the data is kept.
    EXPECT_EQ(opened, (std::vector<std::tuple<std::string, Int>>{{"特別", 2}, {"衣装", 3}}));
    EXPECT_TRUE(as<CmdErrorOnServer>(reader.call(end("main_01_01")))) << "a run ends once";

    // The main stories stay new for the unread ones, the special and costume stories have just
    // opened, and the card story was read from the start.
    EXPECT_EQ(newMarks(reader), "1110");
    EXPECT_EQ(listed(reader, 2), "2+ ");
    EXPECT_EQ(listed(reader, 3), "0+ ");
    EXPECT_EQ(rowsOf(reader, 1, 1), "main_01_01- main_01_02+ main_01_03+ main_01_04+ ");
    const auto again = as<CmdStartStoryResp>(reader.call(start("main_01_01", 6)));
    ASSERT_TRUE(again);
    // The end named only s2, yet all three scenes count as read. They come sorted by id, j1 first,
    // and not in the game data's order s1, s2, j1.
    EXPECT_EQ(scenesOf(*again), (std::vector<std::tuple<std::string, std::string>>{
                                    {"main_01_01", "j1"}, {"main_01_01", "s1"}, {"main_01_01", "s2"}}));
    const auto reopened = as<CmdEndStoryResp>(reader.call(end("main_01_01")));
    ASSERT_TRUE(reopened && reopened->stories);
    EXPECT_TRUE(reopened->stories->empty()) << "what she has is not opened again";
    // The story was locked before; now it starts for 3 of her 6 stamina.
    EXPECT_TRUE(as<CmdStartStoryResp>(reader.call(start("sp_2_01", 6))));
}

CmdUnlockStorySelection unlock(const std::string& scriptId, Int characterId, Int keyItemId)
{
    CmdUnlockStorySelection request;
    request.scriptId = scriptId;
    request.characterId = characterId;
    request.sceneId = "s2";
    request.keyItemId = keyItemId;
    return request;
}

// Sets the count of item 41 instead of adding to it, and leaves the player's other items as they
// are: item 40 stays at 3 in the tests below.
void setStock(const DevServer& server, int blueKeys)
{
    const auto seeded = test::httpPost(server.port(), "/_admin/seed",
                                       R"({"players": [{"uiid": "0123abcd-0000-4000-8000-00000000000f", )"
                                       R"("items": {"41": )" +
                                           std::to_string(blueKeys) + "}}]}");
    // ASSERT_EQ returns from the function it stands in, so this helper has to return void.
    ASSERT_EQ(seeded.status, 200) << seeded.body;
}

// Her run of main_01_01 has a key of two blue keys for character 2's locked choice; one blue key
// covers none of the claims below, and a forged or short claim is refused with nothing spent.
TEST_F(StoryHandlersTest, AnUnlockSpendsTheKeysOfHerRunsCharacterOnceHerStockCoversThem)
{
    ASSERT_TRUE(as<CmdStartStoryResp>(reader.call(start("main_01_01", 10))));
    // One short of the two blue keys the choice takes, which is what the last row needs.
    setStock(*server, 1);
    // Taken after the stock is set, so the comparison covers the refusals and not the seeding.
    const auto before = stateOf(reader);
    const struct {
        const char* name;
        CmdUnlockStorySelection request;
    } refused[] = {
        {"a story she has not started", unlock("main_01_02", 2, 41)},
        {"no story", CmdUnlockStorySelection{}},
        {"a character without a key in her story", unlock("main_01_01", 3, 41)},
        {"another key item", unlock("main_01_01", 2, 40)},
        {"too little stock", unlock("main_01_01", 2, 41)},
    };
    for (const auto& c : refused) {
        EXPECT_TRUE(as<CmdErrorOnServer>(reader.call(c.request))) << c.name;
        // Her stock and stamina must be the same after each claim, a forged one as well as a short
        // one.
        EXPECT_EQ(stateOf(reader), before) << c.name;
    }

    // Five blue keys pay for two unlocks at two each: 5 - 2 = 3, then 3 - 2 = 1, and the third is
    // refused because 1 does not cover 2.
    setStock(*server, 5);
    EXPECT_TRUE(as<CmdUnlockStorySelectionResp>(reader.call(unlock("main_01_01", 2, 41))));
    EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 3}));
    EXPECT_TRUE(as<CmdUnlockStorySelectionResp>(reader.call(unlock("main_01_01", 2, 41))))
        << "every visit of the choice costs again";
    EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 1}));
    EXPECT_TRUE(as<CmdErrorOnServer>(reader.call(unlock("main_01_01", 2, 41))));
    // The refused claim does not take the last key either.
    EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 1}));

    // Filled up again before the end, so the refusal after it comes from the ended run and not
    // from a lack of keys.
    setStock(*server, 2);
    ASSERT_TRUE(as<CmdEndStoryResp>(reader.call(end("main_01_01"))));
    EXPECT_TRUE(as<CmdErrorOnServer>(reader.call(unlock("main_01_01", 2, 41)))) << "her run has ended";
    EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 2}));
}

TEST_F(StoryHandlersTest, AnUnlockIsRefusedOutsideHerOwnRun)
{
    DevClient other{server->port(), testDevice(0x0e), server->key()};
    ASSERT_TRUE(as<CmdStartStoryResp>(reader.call(start("main_01_01", 10))));
    setStock(*server, 2);
    // The claim itself is the one the reader could make; only the player is wrong.
    EXPECT_TRUE(as<CmdErrorOnServer>(other.call(unlock("main_01_01", 2, 41))));
    // The claim must not be paid from the stock of the player who does have the run.
    EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 2}));
}

// The admin's fault and reply status answer in place of the handler and spend nothing; a reply
// status of 0 stands for the plain reply, any other for the refusal.
TEST_F(StoryHandlersTest, TheAdminsFaultAndReplyStatusOfAnUnlockSpendNothing)
{
    ASSERT_TRUE(as<CmdStartStoryResp>(reader.call(start("main_01_01", 10))));
    // Exactly enough for one unlock, so the handler would accept the request in each row and a
    // spent key would show.
    setStock(*server, 2);
    // 90410 in each target is the command number of the unlock request. The second row names the
    // error to answer with, while the first leaves it to the server.
    const struct {
        const char* target;
        int reply;
    } cases[] = {
        {"/_admin/fault?cmd=90410", CmdErrorOnServer::CMD},
        {"/_admin/fault?cmd=90410&reply=990201", CmdErrorSessionInvalid::CMD},
        {"/_admin/reply-status?cmd=90410&status=0", CmdUnlockStorySelectionResp::CMD},
        {"/_admin/reply-status?cmd=90410&status=1", CmdErrorOnServer::CMD},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(test::httpGet(server->port(), c.target).status, 200) << c.target;
        const auto reply = reader.call(unlock("main_01_01", 2, 41));
        ASSERT_TRUE(reply) << c.target;
        EXPECT_EQ(reply->cmd(), c.reply) << c.target;
        EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 2})) << c.target;
    }
    // Nothing has cleared the settings, yet the plain request goes through, so each of them
    // answers a single request.
    EXPECT_TRUE(as<CmdUnlockStorySelectionResp>(reader.call(unlock("main_01_01", 2, 41))));
    EXPECT_EQ(stock(reader), (std::vector<Uint>{3, 0}));
}

// A sign-up writes the game data's starter items with the new player; an item of none is left out.
TEST_F(StoryHandlersTest, ANewPlayerBeginsWithTheStarterItems)
{
    // No seeded player has the id of device 0x0c, so this client can register as new.
    DevClient newcomer{server->port(), testDevice(0x0c), server->key()};
    CmdPlayerRegister request;
    request.name = "Neu";
    request.nickname = "neu";
    request.birthmonth = 4;
    request.birthday = 1;
    request.platform = 1;
    const auto registered = as<CmdPlayerRegisterResp>(newcomer.call(request));
    // A reply of the right class is not enough; status 0 is the one that means she was registered.
    ASSERT_TRUE(registered && registered->status == 0u);
    CmdGetSpecifiedItems counts;
    counts.itemIds = std::vector<Uint>{40, 41};
    const auto resp = as<CmdGetSpecifiedItemsResp>(newcomer.call(counts));
    ASSERT_TRUE(resp && resp->recoveryItemList);
    std::vector<std::tuple<Uint, Uint>> held;
    for (const auto& item : *resp->recoveryItemList) {
        held.emplace_back(item->itemId, item->num);
    }
    // Item 40 is listed with 0 in the starter items, and the reply still has an entry for it with
    // a count of 0.
    EXPECT_EQ(held, (std::vector<std::tuple<Uint, Uint>>{{40, 0}, {41, 2}}));
}

TEST_F(StoryHandlersTest, RunsAndUnlocksAreHerOwn)
{
    DevClient other{server->port(), testDevice(0x0e), server->key()};
    ASSERT_TRUE(as<CmdStartStoryResp>(reader.call(start("main_01_01", 10))));
    // Refused although the reader's run of that story is open, as the next line shows by ending
    // it.
    EXPECT_TRUE(as<CmdErrorOnServer>(other.call(end("main_01_01")))) << "the run is the reader's";
    ASSERT_TRUE(as<CmdEndStoryResp>(reader.call(end("main_01_01"))));
    // The special story that the reader's end has just opened stays hidden from the other player,
    // and starting it is refused.
    EXPECT_EQ(listed(other, 2), "");
    EXPECT_TRUE(as<CmdErrorOnServer>(other.call(start("sp_2_01", 10))));
    // The last digit is 1 because the card story is read for the reader only.
    EXPECT_EQ(newMarks(other), "1001");
}

TEST_F(StoryHandlersTest, TheAdminSeedMarksTheScenesOfAReadAndSetsStaminaAndStock)
{
    // The player exists already, so this changes her row: her stamina goes from 10 to 3 and her
    // stock to 7 and 1.
    const auto seeded = test::httpPost(server->port(), "/_admin/seed", R"({"players": [
      {"uiid": "0123abcd-0000-4000-8000-00000000000f", "stamina": 3, "items": {"40": 7, "41": 1},
       "reads": ["main_01_01"]}]})");
    ASSERT_EQ(seeded.status, 200) << seeded.body;
    EXPECT_EQ(staminaOf(reader), 3u);
    EXPECT_EQ(stock(reader), (std::vector<Uint>{7, 1}));
    // The start has to send the seeded 3; the old value of 10 would be answered as a mismatch.
    const auto resp = as<CmdStartStoryResp>(reader.call(start("main_01_01", 3)));
    ASSERT_TRUE(resp);
    // The seed names only the story, and all three of its scenes are marked read though she never
    // ran it.
    EXPECT_EQ(scenesOf(*resp).size(), 3u);
    EXPECT_EQ(rowsOf(reader, 1, 1), "main_01_01- main_01_02+ main_01_03+ main_01_04+ ");
}

TEST_F(StoryHandlersTest, ARefusalIsLoggedWithThePlayerAndTheCommandOnly)
{
    std::ostringstream log;
    // The server runs in this process, so swapping the buffer of std::clog catches its log lines.
    auto* const console = std::clog.rdbuf(log.rdbuf());
    const auto reply = reader.call(start("secret/scenario", 10));
    // Put back before the first assertion, which may leave the test early; std::clog would then
    // write to a buffer that no longer exists.
    std::clog.rdbuf(console);
    ASSERT_TRUE(as<CmdErrorOnServer>(reply));
    // 90310 is the number of the start command, and player 1 is Reader, the first in the seed.
    EXPECT_NE(log.str().find("refused command 90310 of player 1"), std::string::npos) << log.str();
    // The id comes from the client, so it must not reach the log in any part.
    EXPECT_EQ(log.str().find("secret"), std::string::npos) << log.str();
}

// The sample game data: the road's two stories free and open, every locked scenario opened by some
// story's end, every unlock and key item known, and free, stamina and key rows in each category.
TEST(SampleStoriesTest, TheRoadsStoriesAreFreeAndEveryLockedOneOpensSomewhere)
{
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto data = GameData::parse(text.str());
    for (const char* id :
         {"story_main/story_main_00/story_main_00", "story_main/story_main_01/story_main_01_01"}) {
        const auto* def = data.scenario(id);
        ASSERT_TRUE(def) << id;
        // Zero stamina, no keys and not locked: a new player can start both at once.
        EXPECT_EQ(std::tuple(def->stamina, def->numKeys, def->locked), std::tuple(0, 0, false)) << id;
    }
    // The first chapter's locked choice: two characters' options, each opened by one key of the one
    // item that a new player holds once, so she opens one of them on the road.
    const auto* chapter = data.scenario("story_main/story_main_01/story_main_01_01");
    ASSERT_TRUE(chapter);
    // The checks below read the first and the last key, so both must be there.
    ASSERT_EQ(chapter->keys.size(), 2u);
    for (const auto& key : chapter->keys) {
        // Comparing with the first key makes both options use the same item at a price of one.
        EXPECT_EQ(std::tuple(key.keyItemId, key.num), std::tuple(chapter->keys.front().keyItemId, 1));
        // The name is written again in the scenario's key and has to match the item's own.
        EXPECT_EQ(key.keyItemName, data.item(key.keyItemId)->name);
    }
    EXPECT_NE(chapter->keys.front().characterId, chapter->keys.back().characterId);
    // The whole map is compared, so any further starter item fails here too.
    EXPECT_EQ(data.starterItems,
              (std::map<std::int64_t, std::int64_t>{{chapter->keys.front().keyItemId, 1}}));
    std::set<std::string> opened;
    std::set<std::tuple<std::int64_t, std::string>> kinds;
    // One pass collects the opened ids and the kinds of cost; what needs the full set is checked
    // after it.
    for (const auto& def : data.scenarios) {
        for (const auto& id : def.unlocks) {
            EXPECT_TRUE(data.scenario(id)) << def.id << " opens " << id;
            opened.insert(id);
        }
        if (def.numKeys > 0) {
            const auto* key = data.item(def.keyItemId);
            // The key item's name is copied into the scenario, so it is compared with the item it
            // belongs to.
            EXPECT_TRUE(key && key->name == def.keyItemName) << def.id;
        }
        for (const auto& key : def.keys) {
            EXPECT_TRUE(data.item(key.keyItemId)) << def.id;
        }
        // Each scenario counts as one kind, and keys win over stamina: one with 2 keys and 4
        // stamina is "key", not "stamina".
        kinds.emplace(def.category, def.numKeys > 0 ? "key" : def.stamina > 0 ? "stamina" : "free");
    }
    // A loop of its own, because the story that opens a locked one may stand later in the list.
    for (const auto& def : data.scenarios) {
        EXPECT_TRUE(!def.locked || opened.contains(def.id)) << def.id << " is never opened";
    }
    for (const std::int64_t category : {1, 2, 3, 4}) {
        for (const char* kind : {"free", "stamina", "key"}) {
            // Four categories with three kinds each make twelve pairs, and the sample has to hold
            // at least one scenario for each.
            EXPECT_TRUE(kinds.contains({category, kind})) << category << " " << kind;
        }
    }
}

} // namespace
} // namespace vesk::devserver
