#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <regex>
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

IntMap mapOf(std::vector<std::pair<std::string, Int>> entries)
{
    return ObjectMap<Int>(entries.begin(), entries.end());
}

IntMap colours()
{
    return mapOf({{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}});
}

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
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, "{}", true);
};

TEST_F(QuestRunHandlersTest, ARefusedEndChangesNothingAndARetireClosesTheRunOnce)
{
    DevClient client(server->port(), testDevice(0x0f), server->key());
    const struct {
        const char* name;
        void (*change)(CmdEndQuest&);
    } refused[] = {
        {"an unknown run", [](CmdEndQuest& r) { r.processId = "nobody"; }},
        {"no run at all", [](CmdEndQuest& r) { r.processId.reset(); }},
        {"another player's run", [](CmdEndQuest& r) { r.processId = "theirs"; }},
        {"a cleared quest, not granted yet", [](CmdEndQuest& r) { r.questStatus = 1; }},
        {"an unknown status", [](CmdEndQuest& r) { r.questStatus = 3; }},
        {"colour 7",
         [](CmdEndQuest& r) {
             r.chainMap = mapOf({{"7", 1}});
         }},
        {"colour 0",
         [](CmdEndQuest& r) {
             r.comboMap = mapOf({{"0", 1}});
         }},
        {"a colour written 01",
         [](CmdEndQuest& r) {
             r.chainMap = mapOf({{"01", 1}});
         }},
        {"a colour twice",
         [](CmdEndQuest& r) {
             r.comboMap = mapOf({{"2", 1}, {"2", 1}});
         }},
        {"a negative count",
         [](CmdEndQuest& r) {
             r.chainMap = mapOf({{"2", -1}});
         }},
        {"an enemy the run never met",
         [](CmdEndQuest& r) {
             r.enemyMap = mapOf({{"4", 1}});
         }},
        {"more of an enemy than the run holds",
         [](CmdEndQuest& r) {
             r.enemyMap = mapOf({{"3", 3}});
         }},
        {"an enemy id that is no number",
         [](CmdEndQuest& r) {
             r.enemyMap = mapOf({{"3x", 1}});
         }},
    };
    for (const auto& row : refused) {
        auto request = retire("ours");
        row.change(request);
        const auto error = as<CmdErrorOnServer>(client.call(request));
        ASSERT_TRUE(error) << row.name;
        EXPECT_EQ(error->requestedCommandNo, CmdEndQuest::CMD) << row.name;
        EXPECT_TRUE(server->quests().find("ours")->open) << row.name;
    }
    EXPECT_TRUE(server->quests().find("theirs")->open);

    auto request = retire("ours");
    request.enemyMap = mapOf({{"3", 2}, {"31", 1}});
    const auto reply = as<CmdEndQuestResp>(client.call(request));
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::tuple(reply->newQuestId, reply->newAreaId, reply->present),
              std::tuple(Uint{0}, Uint{0}, false));
    const auto run = server->quests().find("ours");
    EXPECT_EQ(std::tuple(run->open, run->questStatus), std::tuple(false, std::int64_t{2}));

    auto bare = retire("ours");
    bare.chainMap.reset();
    EXPECT_TRUE(as<CmdErrorOnServer>(client.call(bare))) << "a run ends once";
    DevClient other(server->port(), testDevice(0x0e), server->key());
    auto theirs = retire("theirs");
    theirs.chainMap.reset();
    theirs.comboMap.reset();
    theirs.enemyMap.reset();
    EXPECT_TRUE(as<CmdEndQuestResp>(other.call(theirs))) << "absent maps count as empty";
}

TEST_F(QuestRunHandlersTest, RunsGetRandomIdsAndKeepTheirBattleData)
{
    const auto player = server->players().findByUiid("0123ABCD-0000-4000-8000-00000000000F");
    ASSERT_TRUE(player);
    const auto seeded =
        test::httpPost(server->port(), "/_admin/seed",
                       R"({"players": [], "runs": [{"uiid": "0123abcd-0000-4000-8000-00000000000f",
                                           "processId": "seeded", "questId": 102, "areaId": 2}]})");
    EXPECT_EQ(seeded.status, 200);
    const auto admitted = server->quests().find("seeded");
    ASSERT_TRUE(admitted);
    EXPECT_EQ(std::tuple(admitted->questId, admitted->areaId, admitted->open),
              std::tuple(std::int64_t{102}, std::int64_t{2}, true));

    CmddChainBattleData battle;
    battle.bgImage = "bg_battle_01";
    const auto first = server->quests().start(player->id, 101, 1, battle, 5);
    const auto second = server->quests().start(player->id, 101, 1, battle, 6);
    const std::regex id("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(first, id)) << first;
    EXPECT_NE(first, second);
    const auto run = server->quests().find(first);
    ASSERT_TRUE(run && run->battleData);
    EXPECT_EQ(std::tuple(run->playerId, run->questId, run->areaId, run->open, run->startedMs),
              std::tuple(player->id, std::int64_t{101}, std::int64_t{1}, true, std::int64_t{5}));
    EXPECT_EQ(run->battleData->bgImage, std::optional<std::string>("bg_battle_01"));
}

} // namespace
} // namespace vesk::devserver
