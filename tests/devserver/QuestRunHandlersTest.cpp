// The end of a quest run: each refusal changes nothing; a lost or retired run closes and grants
// nothing; a won run grants its treasure and, on her first clear, the quest's unlocks, all in one
// transaction and once.

#include "devserver/DevServer.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::as;
using test::DevClient;
using test::testDevice;

// Her run of quest 101 meets enemy 3 twice and enemy 31 once; run "theirs" is another player's.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Reader"},
  {"uiid": "0123abcd-0000-4000-8000-00000000000e", "name": "Other"}],
  "runs": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "processId": "ours", "questId": 101, "areaId": 1,
   "enemyParties": [[3, 3], [31]]},
  {"uiid": "0123abcd-0000-4000-8000-00000000000e", "processId": "theirs", "questId": 101, "areaId": 1,
   "enemyParties": [[3]]}]})";

// Takes a list of pairs, not a map, so a test can name one key twice, as the row "a colour twice"
// must.
IntMap mapOf(std::vector<std::pair<std::string, Int>> entries)
{
    return ObjectMap<Int>(entries.begin(), entries.end());
}

// Names all six colours with 0, a base the server accepts, so a row that swaps one map is refused
// for that map alone.
IntMap colours()
{
    return mapOf({{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}});
}

// Status 2 with all three maps present and no enemy beaten is an end the server accepts for an
// open run. The tests start from it and spoil or fill in one part.
CmdEndQuest retire(const std::string& processId)
{
    CmdEndQuest request;
    request.questStatus = 2;
    request.processId = processId;
    request.chainMap = colours();
    request.comboMap = colours();
    request.enemyMap = mapOf({});
    return request;
}

class QuestRunHandlersTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one gets its own server with both seeded
    // runs open again.
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, "{}", true);
};

TEST_F(QuestRunHandlersTest, ARefusedEndChangesNothingAndARetireClosesTheRunOnce)
{
    // The device byte 0x0f matches the end of the seeded id of Reader, who owns the run "ours".
    DevClient client(server->port(), testDevice(0x0f), server->key());
    // Each row spoils one valid retire of "ours". The lambdas capture nothing, so they fit a plain
    // function pointer.
    const struct {
        const char* name;
        void (*change)(CmdEndQuest&);
    } refused[] = {
        {"an unknown run", [](CmdEndQuest& r) { r.processId = "nobody"; }},
        {"no run at all", [](CmdEndQuest& r) { r.processId.reset(); }},
        {"another player's run", [](CmdEndQuest& r) { r.processId = "theirs"; }},
        {"a win without its maps after battles",
         [](CmdEndQuest& r) {
             // Status 1 claims a win. The chain and combo maps stay in place, so the absent enemy
             // map alone has to cause the refusal.
             r.questStatus = 1;
             r.enemyMap.reset();
         }},
        {"a win that spared an enemy",
         [](CmdEndQuest& r) {
             r.questStatus = 1;
             // Both enemies 3 are counted but enemy 31 is left out, and a win has to account for
             // all three enemies of the run.
             r.enemyMap = mapOf({{"3", 2}});
         }},
        {"a win that names a spared enemy with 0",
         [](CmdEndQuest& r) {
             r.questStatus = 1;
             // A count of 0 passes for an enemy the run holds, but it must not pass for a kill.
             r.enemyMap = mapOf({{"3", 2}, {"31", 0}});
         }},
        {"an unknown status", [](CmdEndQuest& r) { r.questStatus = 3; }},
        {"colour 7",
         [](CmdEndQuest& r) {
             // Colour keys run from "1" to "6"; this row tries the first key above that range and
             // the next one the key below it.
             r.chainMap = mapOf({{"7", 1}});
         }},
        {"colour 0",
         [](CmdEndQuest& r) {
             r.comboMap = mapOf({{"0", 1}});
         }},
        {"a colour written 01",
         [](CmdEndQuest& r) {
             // Read as a number this key would be colour 1, so the row shows that the spelling of
             // a key counts too.
             r.chainMap = mapOf({{"01", 1}});
         }},
        {"a colour twice",
         [](CmdEndQuest& r) {
             // Each entry would be valid alone; only the repeat is wrong.
             r.comboMap = mapOf({{"2", 1}, {"2", 1}});
         }},
        {"a negative count",
         [](CmdEndQuest& r) {
             r.chainMap = mapOf({{"2", -1}});
         }},
        {"an enemy the run never met",
         [](CmdEndQuest& r) {
             // Enemy 4 is in neither party of the run. The status is still 2 here, so the enemy
             // map is checked for a retire as well.
             r.enemyMap = mapOf({{"4", 1}});
         }},
        {"more of an enemy than the run holds",
         [](CmdEndQuest& r) {
             // The parties [3, 3] and [31] hold enemy 3 twice, so 3 is one too many.
             r.enemyMap = mapOf({{"3", 3}});
         }},
        {"an enemy id that is no number",
         [](CmdEndQuest& r) {
             // A parse that stops at the first letter would read 3, an enemy the run does hold, so
             // the whole key has to be a number.
             r.enemyMap = mapOf({{"3x", 1}});
         }},
    };
    for (const auto& row : refused) {
        // Built anew for each row, so the change of one row does not reach the next.
        auto request = retire("ours");
        row.change(request);
        const auto error = as<CmdErrorOnServer>(client.call(request));
        ASSERT_TRUE(error) << row.name;
        EXPECT_EQ(error->requestedCommandNo, CmdEndQuest::CMD) << row.name;
        // Read from the store, not from a reply: the run must stay open, or the later rows would
        // be refused just for naming a closed run.
        EXPECT_TRUE(server->quests().find("ours")->open) << row.name;
    }
    // Checked apart from the loop, which looks only at "ours", while one row named this run.
    EXPECT_TRUE(server->quests().find("theirs")->open);

    auto request = retire("ours");
    // These are exactly the counts the run holds, the upper bound for a retire. With every enemy
    // beaten, the status alone still makes it no win.
    request.enemyMap = mapOf({{"3", 2}, {"31", 1}});
    const auto reply = as<CmdEndQuestResp>(client.call(request));
    ASSERT_TRUE(reply);
    // Zero for the quest and the area and false for the present is how a reply says that nothing
    // was opened.
    EXPECT_EQ(std::tuple(reply->newQuestId, reply->newAreaId, reply->present),
              std::tuple(Uint{0}, Uint{0}, false));
    // A closed run stays in the store and keeps the status it ended with.
    const auto run = server->quests().find("ours");
    EXPECT_EQ(std::tuple(run->open, run->questStatus), std::tuple(false, std::int64_t{2}));

    auto bare = retire("ours");
    bare.chainMap.reset();
    EXPECT_TRUE(as<CmdErrorOnServer>(client.call(bare))) << "a run ends once";
    // The run belongs to the player of device 0x0e, so only her client can end it. It is still
    // open after the refusal above.
    DevClient other(server->port(), testDevice(0x0e), server->key());
    auto theirs = retire("theirs");
    theirs.chainMap.reset();
    theirs.comboMap.reset();
    theirs.enemyMap.reset();
    EXPECT_TRUE(as<CmdEndQuestResp>(other.call(theirs))) << "absent maps count as empty";
}

TEST_F(QuestRunHandlersTest, RunsGetRandomIdsAndKeepTheirBattleData)
{
    // The seed writes this id in lower case, while the lookup here uses the upper-case form.
    const auto player = server->players().findByUiid("0123ABCD-0000-4000-8000-00000000000F");
    ASSERT_TRUE(player);
    // Seeds a run into the running server. The player list is empty because the run names a player
    // who exists since the start.
    const auto seeded =
        test::httpPost(server->port(), "/_admin/seed",
                       R"({"players": [], "runs": [{"uiid": "0123abcd-0000-4000-8000-00000000000f",
                                           "processId": "seeded", "questId": 102, "areaId": 2}]})");
    EXPECT_EQ(seeded.status, 200);
    const auto admitted = server->quests().find("seeded");
    ASSERT_TRUE(admitted);
    // A seeded run keeps the process id it was given and is open at once.
    EXPECT_EQ(std::tuple(admitted->questId, admitted->areaId, admitted->open),
              std::tuple(std::int64_t{102}, std::int64_t{2}, true));

    CmddChainBattleData battle;
    battle.bgImage = "bg_battle_01";
    // The two starts differ only in their time, 5 and 6, so different ids cannot come from the
    // player, quest or area.
    const auto first = server->quests().start(player->id, 101, 1, battle, 5);
    const auto second = server->quests().start(player->id, 101, 1, battle, 6);
    // regex_match has to match the whole text, so the id is exactly 32 lower-case hex digits.
    const std::regex id("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(first, id)) << first;
    EXPECT_NE(first, second);
    const auto run = server->quests().find(first);
    ASSERT_TRUE(run && run->battleData);
    // The last argument of start comes back as startedMs, here 5.
    EXPECT_EQ(std::tuple(run->playerId, run->questId, run->areaId, run->open, run->startedMs),
              std::tuple(player->id, std::int64_t{101}, std::int64_t{1}, true, std::int64_t{5}));
    EXPECT_EQ(run->battleData->bgImage, std::optional<std::string>("bg_battle_01"));
}

// Quest 101's first clear opens quest 102 in area 2, the locked story, and sends a dress to the
// present box; tea is an item she owns by count.
const std::string WIN_DATA = R"({"items": [{"itemId": 32, "name": "Tea", "category": 7}],
  "scenarios": [{"id": "locked", "category": 2, "title": "Locked story", "locked": true}],
  "questUnlocks": [{"questId": 101, "newQuestId": 102, "newAreaId": 2, "stories": ["locked", "unknown"],
                    "present": {"itemId": 500, "category": 11, "num": 1, "name": "Dress"}}]})";

std::shared_ptr<CmddChainBattleReward> reward(Uint itemId, Uint category, Uint num, const char* name)
{
    auto r = std::make_shared<CmddChainBattleReward>();
    r->itemId = itemId;
    r->itemCategory = category;
    r->num = num;
    r->name = name;
    return r;
}

// A run of quest 101 against one party of enemies 3 and 3; without battles when `battles` is false.
// Its treasure gives 120 gold, 30 exp (rank 1 to 3 by its table) and 5 friend points, and rewards
// tea, jewels, gold and a card.
CmddChainBattleData wonBattle(bool battles)
{
    CmddChainBattleData data;
    // The party list is present even when it stays empty, so a run without battles differs from
    // one whose list is absent.
    data.enemyPartyList.emplace();
    if (battles) {
        auto party = std::make_shared<CmddChainBattleEnemyParty>();
        party->enemyList.emplace();
        // Two enemies with the same id make the enemy map of a win {"3": 2}.
        for (int i = 0; i < 2; ++i) {
            auto enemy = std::make_shared<CmddChainBattleEnemy>();
            enemy->enemyId = 3;
            party->enemyList->push_back(enemy);
        }
        data.enemyPartyList->push_back(party);
    }
    auto t = std::make_shared<CmddChainBattleTreasure>();
    t->acquiredGold = 120;
    t->acquiredExp = 30;
    t->acquiredFriendPoint = 5;
    t->rankBefore = 1;
    t->expTable.emplace();
    // Each total is the one before plus its own next: 10, then 10 + 15 = 25, then 25 + 20 = 45.
    // The 30 exp pass 10 and 25 but not 45, so the walk from rank 1 ends at rank 3.
    for (const auto& [next, total] : std::vector<std::pair<Int, Int>>{{0, 0}, {10, 10}, {15, 25}, {20, 45}}) {
        auto entry = std::make_shared<CmddChainBattleExpTable>();
        entry->next = next;
        entry->total = total;
        t->expTable->push_back(entry);
    }
    // Gold comes from two places, 120 acquired and 50 as a reward, 170 in all. Tea is held by
    // count, while the card ends up in the present box.
    t->rewardList = std::vector{reward(32, 7, 2, "Tea"), reward(1, 1, 3, "Jewel"), reward(2, 2, 50, "Gold"),
                                reward(900, 14, 1, "Card")};
    data.treasure = t;
    return data;
}

// The two kills of enemy 3 fit a run made by wonBattle; the seeded run "ours" also holds enemy 31
// and would refuse this request.
CmdEndQuest win(const std::string& processId)
{
    auto request = retire(processId);
    request.questStatus = 1;
    request.enemyMap = mapOf({{"3", 2}});
    return request;
}

class QuestWinTest : public ::testing::Test {
protected:
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, WIN_DATA, true);
    // Declared after the server because it needs the server's port and key. Members are destroyed
    // in reverse, so the client goes first.
    DevClient her{server->port(), testDevice(0x0f), server->key()};

    // Reads the row anew on each call, so a balance is the stored one at that moment and not a
    // copy from before a request.
    PlayerRow player() { return *server->players().findByUiid("0123ABCD-0000-4000-8000-00000000000F"); }
    std::string startRun(bool battles = true)
    {
        return server->quests().start(player().id, 101, 1, wonBattle(battles), 1);
    }
    // The order is gold, jewels, friend points, exp, rank; the expected lists below rely on it.
    std::vector<std::int64_t> balances()
    {
        const auto p = player();
        return {p.golds, p.jewels, p.friendPoint, p.exp, p.rank};
    }
    std::vector<std::pair<std::int64_t, std::string>> presents()
    {
        std::vector<std::pair<std::int64_t, std::string>> kinds;
        for (const auto& present : server->model().presents(player().id)) {
            kinds.emplace_back(present.category, present.name);
        }
        return kinds;
    }
};

TEST_F(QuestWinTest, AWinGrantsItsTreasureAndTheFirstClearsUnlocksOnce)
{
    const auto processId = startRun();
    const auto reply = as<CmdEndQuestResp>(her.call(win(processId)));
    ASSERT_TRUE(reply && reply->stories);
    // These are the values of the questUnlocks entry for quest 101.
    EXPECT_EQ(std::tuple(reply->newQuestId, reply->newAreaId, reply->present), std::tuple(102u, 2u, true));
    ASSERT_EQ(reply->stories->size(), 1u) << "an unknown scenario opens nothing";
    EXPECT_EQ(reply->stories->front()->storyName, std::optional<std::string>("Locked story"));
    EXPECT_EQ(reply->stories->front()->category, 2);
    // Gold is 120 + 50 = 170; the 3 jewels are a reward; 30 exp lead to rank 3.
    const std::vector<std::int64_t> granted{170, 3, 5, 30, 3};
    EXPECT_EQ(balances(), granted) << "gold, jewels, friend points, exp, rank";
    EXPECT_EQ(server->model().itemCount(player().id, 32), 2);
    // The card of the treasure comes before the dress of the first clear.
    const std::vector<std::pair<std::int64_t, std::string>> waiting{{14, "Card"}, {11, "Dress"}};
    EXPECT_EQ(presents(), waiting);
    EXPECT_EQ(server->stories().unlocks(player().id), std::set<std::string>{"locked"});
    // The clear is kept as a setting under a key made of the player and the quest.
    EXPECT_TRUE(server->players().setting(QuestStore::clearedKey(player().id, 101)));
    const auto run = server->quests().find(processId);
    EXPECT_EQ(std::tuple(run->open, run->questStatus), std::tuple(false, std::int64_t{1}));

    // The run is closed by now, so the same request is refused and the balances and presents below
    // must not move.
    EXPECT_TRUE(as<CmdErrorOnServer>(her.call(win(processId)))) << "a replayed end";
    EXPECT_EQ(balances(), granted);
    EXPECT_EQ(presents(), waiting);
    const auto popups = as<CmdGetHomePopupsResp>(her.call(CmdGetHomePopups{}));
    ASSERT_TRUE(popups);
    EXPECT_EQ(popups->friendPointByClear, 5u) << "the home shows the run's friend points once";

    // A new run of the same quest, so its treasure counts again, but the quest has been cleared
    // before.
    const auto again = as<CmdEndQuestResp>(her.call(win(startRun())));
    ASSERT_TRUE(again && again->stories);
    EXPECT_EQ(std::tuple(again->newQuestId, again->newAreaId, again->present, again->stories->size()),
              std::tuple(0u, 0u, false, std::size_t{0}))
        << "a second clear opens nothing";
    // Each balance doubles, such as 170 + 170 = 340. The exp reach 60, past the last total of 45,
    // so the rank is 4, the number of entries in the table.
    EXPECT_EQ(balances(), (std::vector<std::int64_t>{340, 6, 10, 60, 4}))
        << "the walk stops at the last rank of the table";
    // Card, dress and a second card: the dress came with the first clear only.
    EXPECT_EQ(presents().size(), 3u);
}

TEST_F(QuestWinTest, OnlyARunWithoutBattlesWinsWithoutMapsAndALostRunGrantsNothing)
{
    // The party list is empty, so there is no enemy to account for and the win needs no map; its
    // treasure is still granted.
    auto bare = win(startRun(false));
    bare.chainMap.reset();
    bare.comboMap.reset();
    bare.enemyMap.reset();
    EXPECT_TRUE(as<CmdEndQuestResp>(her.call(bare)));
    EXPECT_EQ(player().golds, 170);

    const auto lostId = startRun();
    auto lost = win(lostId);
    // One of two enemies beaten is accepted here because a lost run need not account for all of
    // them.
    lost.questStatus = 2;
    lost.enemyMap = mapOf({{"3", 1}});
    EXPECT_TRUE(as<CmdEndQuestResp>(her.call(lost)));
    // Still the gold of the first run; this treasure would have made it 340.
    EXPECT_EQ(player().golds, 170);
    EXPECT_EQ(server->quests().find(lostId)->questStatus, 2);
    EXPECT_TRUE(as<CmdErrorOnServer>(her.call(win(lostId)))) << "a lost run cannot be won after";
}

TEST(QuestWinFailureTest, AGrantThatFailsHalfwayChangesNothing)
{
    // The database is a file because the test opens a second connection to it beside the server's.
    const auto path = (std::filesystem::path(::testing::TempDir()) / "quest_win_rollback.db").string();
    // SQLite keeps its write-ahead log and shared memory in files with these suffixes. All three
    // go, so no player, present or clear of an earlier run is left.
    for (const auto* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    DevServerOptions options;
    options.dbPath = path;
    options.seedJson = SEED;
    options.gameDataJson = WIN_DATA;
    options.keyHex = "0aff10";
    DevServer server(options);
    server.start();
    const auto playerId = server.players().findByUiid("0123ABCD-0000-4000-8000-00000000000F")->id;
    const auto processId = server.quests().start(playerId, 101, 1, wonBattle(true), 1);
    // Her box holds a present under the last id a double holds exactly: the card finds none.
    Database side(path);
    // The number is 2^53 - 1. The row is written after the run has started, so only the end of the
    // run meets it.
    side.exec(
        "INSERT INTO presents(id, player_id, item_id, category, num, arrived_ms) VALUES(?, ?, 1, 13, 1, 0)",
        {std::int64_t{9007199254740991}, playerId});

    DevClient her(server.port(), testDevice(0x0f), server.key());
    // The card stands behind tea, jewels and gold in the reward list, so the checks below show
    // that none of those stayed when it failed.
    EXPECT_TRUE(as<CmdErrorOnServer>(her.call(win(processId))));
    const auto after = server.players().find(playerId);
    EXPECT_EQ(std::tuple(after->golds, after->jewels, after->exp), std::tuple(0, 0, 0));
    EXPECT_EQ(server.model().itemCount(playerId, 32), 0);
    EXPECT_TRUE(server.stories().unlocks(playerId).empty());
    EXPECT_FALSE(server.players().setting(QuestStore::clearedKey(playerId, 101)));
    // The closing of the run is undone with the grants; otherwise she could not send the end
    // again.
    EXPECT_TRUE(server.quests().find(processId)->open);

    // Takes away the one obstacle and sends the same process id again, so the failed end has used
    // up nothing.
    side.exec("DELETE FROM presents WHERE id = ?", {std::int64_t{9007199254740991}});
    EXPECT_TRUE(as<CmdEndQuestResp>(her.call(win(processId)))) << "the run still ends once it can";
    EXPECT_EQ(server.players().find(playerId)->golds, 170);
}

TEST(QuestUnlockContentTest, TheSampleUnlocksNameRealQuestsAreasAndLockedStories)
{
    std::ifstream file(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto data = GameData::parse(text.str());
    // With an empty list the loop below would pass and check nothing.
    ASSERT_FALSE(data.questUnlocks.empty());
    const auto hasQuest = [&data](std::int64_t id) {
        return std::any_of(data.quests.begin(), data.quests.end(),
                           [id](const QuestDef& q) { return q.id == id; });
    };
    for (const auto& unlock : data.questUnlocks) {
        EXPECT_TRUE(hasQuest(unlock.questId)) << unlock.questId;
        // A new quest id of 0 means that the clear opens no quest.
        EXPECT_TRUE(unlock.newQuestId == 0 || hasQuest(unlock.newQuestId)) << unlock.questId;
        if (unlock.newAreaId > 0) {
            const auto area = std::find_if(data.areas.begin(), data.areas.end(),
                                           [&unlock](const AreaDef& a) { return a.id == unlock.newAreaId; });
            // Stops here when the area is unknown, as the next line reads through the iterator.
            ASSERT_NE(area, data.areas.end()) << unlock.questId;
            // The link is written twice in the data, in the unlock and in the area, and both must
            // name the same quest.
            EXPECT_EQ(area->openedByQuest, unlock.questId) << "the area opens with the quest's clear";
        }
        for (const auto& id : unlock.stories) {
            const auto* scenario = data.scenario(id);
            // The scenario has to exist and to start locked, or its unlock would open nothing.
            EXPECT_TRUE(scenario && scenario->locked) << id;
        }
    }
}

} // namespace
} // namespace vesk::devserver
