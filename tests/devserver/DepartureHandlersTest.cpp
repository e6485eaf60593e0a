// The help items on sale and the start of a quest: each refusal changes nothing, a start charges
// stamina and the server's prices once, closes her earlier run and opens one with the quest's
// battle data, whose rank table, rewards and background come from the game data and whose win
// grants them once; a status set by the admin answers in place of the start.

#include "devserver/DevServer.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/BattleRules.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;

// Spells the device id 0123abcd-0000-4000-8000-0000000000XX with `last` as its final byte, so
// uiid(1) is the device that SEED gives to "Her".
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

// Both values grow with the id, so a sum in a test tells which fighters went into it: character 2
// brings 200 hp and 20 atk, character 6 brings 600 hp and 60 atk.
std::string character(int id)
{
    return R"({"characterId": )" + std::to_string(id) + R"(, "hp": )" + std::to_string(100 * id) +
           R"(, "atk": )" + std::to_string(10 * id) + "}";
}

// Joins the objects without the enclosing brackets, which SEED writes around the result. Both
// players own the same six characters, so her party and the assist can only be told apart by id
// and flags.
std::string characters()
{
    std::string all;
    for (int id = 1; id <= 6; ++id) {
        // The separator goes before each object but the first, because JSON allows no trailing
        // comma.
        all += (id > 1 ? ", " : "") + character(id);
    }
    return all;
}

// She (1) has 1000 gold, 10 stamina and 30 exp at rank 3, party 2, 1, 3, 4, 5 and player 2 as her friend, who
// leads with character 6.
const std::string SEED =
    R"({"players": [{"uiid": "0123abcd-0000-4000-8000-000000000001", "name": "Her", "golds": 1000,
         "stamina": 10, "maxStamina": 30, "exp": 30, "rank": 3, "characters": [)" +
    characters() + R"(], "party": [2, 1, 3, 4, 5], "friends": ["0123abcd-0000-4000-8000-000000000002"]},
        {"uiid": "0123abcd-0000-4000-8000-000000000002", "name": "Friend", "characters": [)" +
    characters() + R"(], "party": [6, 1, 2, 3, 4]}]})";

// Twelve items whose price is ten times the id, so expected charges can be worked out by hand:
// item 41 costs 410 and item 52 costs 520.
std::string helpItems()
{
    std::string items;
    // These bounds are also the edges that the refusal test probes with items 40 and 53.
    for (int id = 41; id <= 52; ++id) {
        items += (id > 41 ? ", " : "") + std::string(R"({"itemId": )") + std::to_string(id) +
                 R"(, "name": "n)" + std::to_string(id) + R"(", "caption": "c)" + std::to_string(id) +
                 R"(", "price": )" + std::to_string(id * 10) + "}";
    }
    return items;
}

// Ranks 1 to 4 begin at 0, 10, 25 and 45 exp, and each further rank needs 20 more. Quest 101's
// win gives 30 exp, one tea she owns by count and a dress for the present box.
const std::string GAME_DATA =
    R"({"items": [{"itemId": 32, "name": "Tea", "category": 7}], "rankTotals": [0, 10, 25, 45],
  "areas": [{"id": 1, "name": "A"}, {"id": 2, "name": "B", "openedByQuest": 101}],
  "quests": [{"id": 101, "areaId": 1, "title": "Q", "board": "q_001_01", "bgImage": "bg_battle_002",
              "difficulty": 1, "stamina": 4, "limitTime": 25, "spheres": {"fever": 0.1, "time": 0.2, "change": 0.3, "heal": 0.4, "healPower": 50},
              "rewards": {"gold": 120, "exp": 30, "friendPoint": 5},
              "rewardItems": [{"itemId": 32, "category": 7, "num": 2, "rarity": 1, "name": "Tea", "imgFileName": "tea_01"},
                              {"itemId": 2001, "category": 11, "num": 1, "rarity": 3, "name": "Dress"}],
              "enemyParties": [[{"enemyId": 3, "hp": 300, "atk": 20, "interval": 2,
                                 "drops": [{"type": 1, "value": 50}]}],
                               [{"enemyId": 33, "hp": 900, "atk": 40, "interval": 3, "isBoss": true}]]},
             {"id": 201, "areaId": 2, "title": "Locked", "board": "q_001_02", "stamina": 1}],
  "helpItems": [)" +
    helpItems() + "]}";

// Gives null both for a missing reply and for a reply of another class, so a single check of the
// result covers the two cases.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

// Each test gets a newly seeded server and one connected client. `server` has to stay declared
// before `her`, because the client's initialiser reads the server's port and key, and members are
// built in order of declaration and destroyed in reverse.
class DepartureHandlersTest : public ::testing::Test {
protected:
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, GAME_DATA, true);
    DevClient her{server->port(), uiid(1), server->key()};

    // Takes the player id of the first assist the server offers, since a start with an id that was
    // not offered is refused. A missing or empty list fails the expectation and gives 0, so the
    // calling test goes on without reading through a null pointer.
    double offeredFriend()
    {
        const auto offer = as<CmdGetAssistListResp>(her.call(CmdGetAssistList{}));
        EXPECT_TRUE(offer && offer->assistFriendList && !offer->assistFriendList->empty());
        return offer && offer->assistFriendList && !offer->assistFriendList->empty()
                   ? offer->assistFriendList->front()->playerId
                   : 0;
    }
    // Gold comes first, then stamina, both as the server reports them to the client. A failed
    // reply gives 0 and 0, which matches no balance expected in these tests and so shows up as a
    // failed comparison.
    std::pair<Uint, Uint> balances()
    {
        const auto status = as<CmdGetUserStatusResp>(her.call(CmdGetUserStatus{}));
        return status && status->userStatus
                   ? std::pair(status->userStatus->golds, status->userStatus->stamina)
                   : std::pair(0u, 0u);
    }
    // Builds a start that fits the freshly seeded state. The gold and stamina at request must
    // equal what the server holds, or it answers CmdErrorStatusMismatch, so a start after a charge
    // has to overwrite both values.
    CmdStartQuest start(double assist, std::vector<std::int32_t> items)
    {
        CmdStartQuest request;
        request.questId = 101;
        request.supportFriendId = assist;
        request.supportItemIdList = std::move(items);
        request.goldAtRequest = 1000;
        request.staminaAtRequest = 10;
        return request;
    }
};

// The ends of the list are checked against helpItems(): the first is 41 at 410 gold, the last
// carries the caption of 52.
TEST_F(DepartureHandlersTest, TheHelpItemsAreTheTwelveOnSale)
{
    const auto resp = as<CmdGetSupportItemListResp>(her.call(CmdGetSupportItemList{}));
    ASSERT_TRUE(resp && resp->itemList);
    ASSERT_EQ(resp->itemList->size(), 12u);
    EXPECT_EQ(resp->itemList->front()->itemId, 41u);
    EXPECT_EQ(resp->itemList->front()->price, 410u);
    EXPECT_EQ(resp->itemList->back()->caption, std::optional<std::string>("c52"));
}

// Every row spoils one aspect of a request that would otherwise be accepted, so the refusal can be
// traced to it. Bad ids answer CmdErrorOnServer, stale balances answer CmdErrorStatusMismatch, and
// too little gold answers the ordinary response with a status.
TEST_F(DepartureHandlersTest, ARefusedStartChangesNothing)
{
    const double assist = offeredFriend();
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // that captured a local would not convert.
        void (*change)(CmdStartQuest&);
        int reply;
        // Compared only when the reply is a CmdStartQuestResp, so the 0 in the rows that expect an
        // error class is never looked at.
        Uint status;
    } refused[] = {
        {"an unknown quest", [](CmdStartQuest& r) { r.questId = 999; }, CmdErrorOnServer::CMD, 0},
        {"a quest of a locked area", [](CmdStartQuest& r) { r.questId = 201; }, CmdErrorOnServer::CMD, 0},
        {"an assist not offered", [](CmdStartQuest& r) { r.supportFriendId = 77; }, CmdErrorOnServer::CMD, 0},
        {"an item below 41", [](CmdStartQuest& r) { r.supportItemIdList = {40}; }, CmdErrorOnServer::CMD, 0},
        {"an item above 52", [](CmdStartQuest& r) { r.supportItemIdList = {53}; }, CmdErrorOnServer::CMD, 0},
        {"an item twice",
         [](CmdStartQuest& r) {
             // Twice 410 is 820, which her 1000 gold would cover, so the price cannot be what
             // refuses this row.
             r.supportItemIdList = {41, 41};
         },
         CmdErrorOnServer::CMD, 0},
        {"a stale gold", [](CmdStartQuest& r) { r.goldAtRequest = 999; }, CmdErrorStatusMismatch::CMD, 0},
        {"a stale stamina", [](CmdStartQuest& r) { r.staminaAtRequest = 9; }, CmdErrorStatusMismatch::CMD, 0},
        {"items above her gold",
         [](CmdStartQuest& r) {
             // 500 + 510 + 520 is 1530, above her 1000 gold, while each id is on sale and none is
             // repeated.
             r.supportItemIdList = {50, 51, 52};
         },
         CmdStartQuestResp::CMD, 3},
    };
    for (const auto& c : refused) {
        // The request is built anew for each row, so one row's change does not leak into the next.
        auto request = start(assist, {});
        c.change(request);
        const auto reply = her.call(request);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->cmd(), c.reply) << c.name;
        if (const auto resp = as<CmdStartQuestResp>(reply)) {
            EXPECT_EQ(resp->status, c.status) << c.name;
            EXPECT_FALSE(resp->battleData) << c.name;
        }
        // Checked after each row, because the next row again claims 1000 gold and 10 stamina and
        // would fail as stale if this one had charged anything.
        EXPECT_EQ(balances(), std::pair(1000u, 10u)) << c.name;
    }
}

// Follows three starts in a row: the first pays for two items, the second pays stamina only and
// replaces the first run, and the third lacks stamina. Each start depends on the balances that the
// one before left behind.
TEST_F(DepartureHandlersTest, AStartChargesOnceAndOpensARunWithTheQuestsBattleData)
{
    const double assist = offeredFriend();
    const auto first = as<CmdStartQuestResp>(her.call(start(assist, {41, 52})));
    ASSERT_TRUE(first && first->battleData);
    EXPECT_EQ(first->status, 0u);
    // The items cost 410 + 520 = 930, which leaves 70 gold, and the quest's cost of 4 takes
    // stamina from 10 to 6.
    EXPECT_EQ(balances(), std::pair(1000u - 410u - 520u, 6u));
    const auto& data = *first->battleData;
    ASSERT_TRUE(data.enemyPartyList);
    ASSERT_EQ(data.enemyPartyList->size(), 2u);
    // The boss is the only enemy of the quest's second party, so index 1 also checks that the
    // parties keep the order of the game data.
    const auto& boss = *(*data.enemyPartyList)[1]->enemyList->front();
    EXPECT_EQ(std::tuple(boss.enemyId, boss.maxHp, boss.atk, boss.atkInterval, boss.isBoss),
              std::tuple(33, 900, 40, 3, true));
    ASSERT_TRUE(data.party && data.party->characterList);
    std::vector<std::tuple<Int, bool, bool>> fighters;
    // Expected in party order 2, 1, 3, 4, 5 with the leader flag on the first slot, followed by
    // the friend's leader, character 6, as the assist.
    for (const auto& c : *data.party->characterList) {
        fighters.emplace_back(c->charId, c->isLeader, c->isAssist);
    }
    EXPECT_EQ(fighters, (std::vector<std::tuple<Int, bool, bool>>{{2, true, false},
                                                                  {1, false, false},
                                                                  {3, false, false},
                                                                  {4, false, false},
                                                                  {5, false, false},
                                                                  {6, false, true}}));
    // Each character has 100 hp per id, so the sum is 2100 and includes the assist's 600.
    EXPECT_EQ(data.party->maxHp, 200 + 100 + 300 + 400 + 500 + 600);
    EXPECT_EQ(data.party->limitTime, 25);
    EXPECT_DOUBLE_EQ(data.party->timeSphereRatio, 0.2);
    ASSERT_TRUE(data.treasure);
    // The gold before the run is what remains after the items are paid, 70 and not 1000; the
    // acquired gold is the quest's reward, and the exp is her seeded 30.
    EXPECT_EQ(std::tuple(data.treasure->goldBefore, data.treasure->acquiredGold, data.treasure->expBefore),
              std::tuple(70, 120, 30));

    // No items this time, as the remaining 70 gold would not buy even the cheapest at 410.
    auto second = start(assist, {});
    second.goldAtRequest = 70;
    second.staminaAtRequest = 6;
    const auto next = as<CmdStartQuestResp>(her.call(second));
    ASSERT_TRUE(next && next->processId && first->processId);
    EXPECT_NE(*next->processId, *first->processId);
    // Ends the first run by its old process id after the second start has been accepted.
    CmdEndQuest retire;
    retire.questStatus = 2;
    retire.processId = first->processId;
    // The three maps are sent empty rather than left unset, so an absent map cannot be what makes
    // the server refuse.
    retire.chainMap.emplace();
    retire.comboMap.emplace();
    retire.enemyMap.emplace();
    EXPECT_FALSE(as<CmdEndQuestResp>(her.call(retire))) << "the earlier run was closed by the new start";

    // The second start took another 4 stamina, from 6 to 2, and no gold. Both values sent are
    // current, so the refusal comes from the cost and not from a mismatch.
    second.goldAtRequest = 70;
    second.staminaAtRequest = 2;
    const auto short1 = as<CmdStartQuestResp>(her.call(second));
    ASSERT_TRUE(short1);
    EXPECT_EQ(short1->status, 1u) << "stamina 2 below the cost of 4";
    // Still 70 and 2: a start refused for stamina takes nothing.
    EXPECT_EQ(balances(), std::pair(70u, 2u));
}

// 30 + 30 exp lands in rank 4, so the table runs from rank 3 to rank 5, the first past the list.
TEST_F(DepartureHandlersTest, AStartedRunHoldsItsRankTableRewardsAndBackgroundAndAWinGrantsThemOnce)
{
    // Started without items, so her gold stays at 1000 and the win's 120 can be read off directly.
    const auto started = as<CmdStartQuestResp>(her.call(start(offeredFriend(), {})));
    ASSERT_TRUE(started && started->battleData && started->processId);
    // Looks the run up in the server's own store by the process id from the answer, so the checks
    // below cover what the server keeps as well as what it sent.
    const auto stored = server->quests().find(*started->processId);
    ASSERT_TRUE(stored && stored->battleData && stored->battleData->treasure);
    const auto& data = *stored->battleData;
    EXPECT_EQ(data.bgImage, std::optional<std::string>("bg_battle_002"));
    EXPECT_EQ(started->battleData->bgImage, data.bgImage);
    const auto& treasure = *data.treasure;
    ASSERT_TRUE(treasure.expTable && treasure.rewardList);
    // Each pair holds the step up from the rank before and the exp at which the rank begins. Rank
    // 3 begins at 25, 15 above rank 2's 10; rank 4 at 45 is 20 further; rank 5 at 65 follows from
    // the fixed step of 20.
    std::vector<std::pair<Int, Int>> table;
    for (const auto& entry : *treasure.expTable) {
        table.emplace_back(entry->next, entry->total);
    }
    EXPECT_EQ(table, (std::vector<std::pair<Int, Int>>{{15, 25}, {20, 45}, {20, 65}}));
    // 60 lies from 45 up to but below 65, so it falls in rank 4.
    EXPECT_EQ(rankAt(treasure, 60).rank, 4);
    std::vector<std::tuple<Uint, Uint, Uint, Int, std::string>> rewards;
    for (const auto& r : *treasure.rewardList) {
        rewards.emplace_back(r->itemId, r->itemCategory, r->num, r->rarity, r->name.value_or(""));
    }
    EXPECT_EQ(rewards, (std::vector<std::tuple<Uint, Uint, Uint, Int, std::string>>{
                           {32, 7, 2, 1, "Tea"}, {2001, 11, 1, 3, "Dress"}}));
    EXPECT_EQ(treasure.rewardList->front()->imgFileName, std::optional<std::string>("tea_01"));

    // The enemy map is keyed by enemy id as text and counts one each of 3 and 33, the enemies of
    // the quest's two parties.
    CmdEndQuest win;
    win.questStatus = 1;
    win.processId = started->processId;
    win.chainMap = ObjectMap<Int>{{"1", 2}};
    win.comboMap = ObjectMap<Int>{{"1", 1}};
    win.enemyMap = ObjectMap<Int>{{"3", 1}, {"33", 1}};
    // The lookup takes the id in upper case although SEED writes it in lower case. The player is
    // read again on each call, so the values are current and not those from before the win.
    const auto player = [this] {
        return *server->players().findByUiid("0123ABCD-0000-4000-8000-000000000001");
    };
    // Gathers everything a win may change into one tuple, so the state after the win and after its
    // replay can be compared as a whole.
    const auto granted = [&] {
        const auto p = player();
        return std::tuple(p.exp, p.rank, p.golds, server->model().itemCount(p.id, 32),
                          server->model().presents(p.id).size());
    };
    ASSERT_TRUE(as<CmdEndQuestResp>(her.call(win)));
    // 30 + 30 exp is 60, which is rank 4. The two teas go straight to her item count, while the
    // dress is the one present in the box.
    const auto afterWin = std::tuple(std::int64_t{60}, std::int64_t{4}, std::int64_t{1000 + 120},
                                     std::int64_t{2}, std::size_t{1});
    EXPECT_EQ(granted(), afterWin) << "exp, rank, gold, tea and the dress waiting";
    EXPECT_EQ(server->model().presents(player().id).front().category, 11);
    EXPECT_TRUE(as<CmdErrorOnServer>(her.call(win))) << "a replayed end";
    // Had the replay been granted too, exp would read 90 and gold 1240.
    EXPECT_EQ(granted(), afterWin);
}

// The status is set for CmdStartQuest, number 80210, and for two replies, so the first two starts
// get it and the third is handled as usual.
TEST_F(DepartureHandlersTest, AnAdminReplyStatusAnswersTheNextStartsAndChangesNothing)
{
    const double assist = offeredFriend();
    ASSERT_EQ(test::httpGet(server->port(), "/_admin/reply-status?cmd=80210&status=2&count=2").status, 200);
    for (int i = 0; i < 2; ++i) {
        const auto resp = as<CmdStartQuestResp>(her.call(start(assist, {41})));
        ASSERT_TRUE(resp);
        EXPECT_EQ(resp->status, 2u);
        EXPECT_FALSE(resp->battleData);
    }
    // Has to be read before the third start, which does charge her.
    EXPECT_EQ(balances(), std::pair(1000u, 10u));
    // The request still claims 1000 gold and 10 stamina, and it is accepted only because the two
    // answered starts took nothing.
    const auto resp = as<CmdStartQuestResp>(her.call(start(assist, {41})));
    ASSERT_TRUE(resp);
    EXPECT_EQ(resp->status, 0u) << "the count is used up";
}

// Each sample board has one enemy party per battle hex of its quest.
TEST(SampleQuestTest, EverySampleQuestHasAPartyPerBattleHexOfItsBoard)
{
    // Read from the source tree through VESK_SOURCE_DIR, so the test needs the content folder at
    // hand and a change to the sample data can fail it.
    std::ifstream file(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto data = GameData::parse(text.str());
    // With no quests the loops below would check nothing and still pass.
    ASSERT_FALSE(data.quests.empty());
    std::map<std::int64_t, int> perArea;
    for (const auto& quest : data.quests) {
        ++perArea[quest.areaId];
        std::ifstream board(std::string(VESK_SOURCE_DIR) + "/content/res/v1/quest/q_map_xml/" + quest.board +
                            ".xml");
        ASSERT_TRUE(board) << quest.board;
        std::stringstream xml;
        xml << board.rdbuf();
        const std::string s = xml.str();
        std::size_t battles = 0;
        // Counts plain text matches instead of parsing the XML. The closing quote is part of the
        // pattern, so type="110" would not count as 11, but a board that used single quotes or
        // spaces around the equals sign would be missed.
        for (const char* kind : {"type=\"11\"", "type=\"12\""}) {
            // Searching on from `at + 1` steps past the match just found; searching from `at`
            // would find it again without end.
            for (auto at = s.find(kind); at != std::string::npos; at = s.find(kind, at + 1)) {
                ++battles;
            }
        }
        EXPECT_EQ(quest.enemyParties.size(), battles) << quest.id;
    }
    EXPECT_EQ(data.helpItems.size(), 12u);
    // Counts the rewards visited, so the loop below cannot pass merely because no quest has any.
    std::size_t rewarded = 0;
    for (const auto& quest : data.quests) {
        std::ifstream bg(std::string(VESK_SOURCE_DIR) + "/content/res/v1/battle/battle_main/background/" +
                         quest.bgImage + ".jpg.json");
        EXPECT_TRUE(bg) << quest.id << " has no background " << quest.bgImage;
        for (const auto& reward : quest.rewardItems) {
            ++rewarded;
            // The lookup may give null. A reward of category 11 passes without an item entry,
            // while any other must be a known item whose category agrees with the reward's.
            const auto* item = data.item(reward.itemId);
            EXPECT_TRUE(reward.category == 11 || (item != nullptr && item->category == reward.category))
                << quest.id << ": a reward is a costume or an item she owns by count";
            EXPECT_GT(reward.num, 0) << quest.id;
        }
    }
    EXPECT_GT(rewarded, 0u);
    std::vector<int> sizes;
    for (const auto& [area, count] : perArea) {
        sizes.push_back(count);
    }
    // The map is ordered by area id, not by count, so sorting makes the comparison independent of
    // which area has how many quests. The sample data must hold three areas with 1, 6 and 12
    // quests.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{1, 6, 12}));
}

} // namespace
} // namespace vesk::devserver
