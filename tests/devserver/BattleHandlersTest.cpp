/*
 * Checks what a battle continue costs and when it is refused, against a server seeded with four
 * players. A client sends the jewel balance it believes it has; the handler answers with a status
 * or an error, and the tests then read the stored balance to see whether a jewel was spent. Calls
 * within a test build on each other, since a granted continue lowers the balance the next request
 * must state.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::as;
using test::DevClient;
using test::testDevice;

// Two Jewels and an open run; one Jewel and an open run; three Jewels and no run; none and a run.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Two", "jewels": 2},
  {"uiid": "0123abcd-0000-4000-8000-00000000000e", "name": "One", "jewels": 1},
  {"uiid": "0123abcd-0000-4000-8000-00000000000d", "name": "Idle", "jewels": 3},
  {"uiid": "0123abcd-0000-4000-8000-00000000000c", "name": "Broke", "jewels": 0}],
  "runs": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "processId": "two", "questId": 101, "areaId": 1,
   "enemyParties": [[3]]},
  {"uiid": "0123abcd-0000-4000-8000-00000000000e", "processId": "one", "questId": 101, "areaId": 1,
   "enemyParties": [[3]]},
  {"uiid": "0123abcd-0000-4000-8000-00000000000c", "processId": "broke", "questId": 101, "areaId": 1,
   "enemyParties": [[3]]}]})";

// The value is the balance as the client sees it, not the price. A test can pass an outdated
// number on purpose.
CmdContinueBattle continueWith(std::uint32_t jewels)
{
    CmdContinueBattle request;
    request.jewelAtRequest = jewels;
    return request;
}

class BattleHandlersTest : public ::testing::Test {
protected:
    // The device indexes a string of sixteen hex digits, so it must be 0x0f or less. The lookup
    // uses upper case although the seed writes the ids in lower case, and the result is used
    // unchecked, so the player must be in the seed.
    std::int64_t jewelsOf(std::uint8_t device)
    {
        const auto uiid = "0123ABCD-0000-4000-8000-00000000000" + std::string(1, "0123456789ABCDEF"[device]);
        return server->players().findByUiid(uiid)->jewels;
    }

    // A member initializer runs for each test's fixture, so jewels spent in one test are back in
    // the next.
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, "{}", true);
};

TEST_F(BattleHandlersTest, AGrantedContinueSpendsOneJewelAndAStaleBalanceSpendsNothing)
{
    DevClient client(server->port(), testDevice(0x0f), server->key());
    const auto granted = as<CmdContinueBattleResp>(client.call(continueWith(2)));
    ASSERT_TRUE(granted);
    EXPECT_EQ(granted->status, Uint{0});
    EXPECT_EQ(jewelsOf(0x0f), 1);
    // The balance is now 1, so a request still stating 2 does not match. This keeps a repeated
    // request from being charged twice.
    EXPECT_TRUE(as<CmdErrorStatusMismatch>(client.call(continueWith(2)))) << "a repeat on the old balance";
    EXPECT_EQ(jewelsOf(0x0f), 1);
    EXPECT_EQ(as<CmdContinueBattleResp>(client.call(continueWith(1)))->status, Uint{0});
    EXPECT_EQ(jewelsOf(0x0f), 0);
    // Zero matches the stored balance, so the answer is a refusal with status 1 and not a mismatch
    // error.
    EXPECT_EQ(as<CmdContinueBattleResp>(client.call(continueWith(0)))->status, Uint{1});
    EXPECT_EQ(jewelsOf(0x0f), 0);
}

TEST_F(BattleHandlersTest, NoJewelsOrNoRunIsRefusedWithoutSpending)
{
    DevClient broke(server->port(), testDevice(0x0c), server->key());
    // This player has an open run, so the missing jewels are the reason for status 1.
    EXPECT_EQ(as<CmdContinueBattleResp>(broke.call(continueWith(0)))->status, Uint{1});
    DevClient idle(server->port(), testDevice(0x0d), server->key());
    // Here the stated balance is right and jewels are available, but no run is open. That is
    // answered with an error naming the command instead of a status.
    const auto error = as<CmdErrorOnServer>(idle.call(continueWith(3)));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->requestedCommandNo, CmdContinueBattle::CMD);
    EXPECT_EQ(jewelsOf(0x0d), 3);
}

TEST_F(BattleHandlersTest, TheAdminForcesAStatusOrAnErrorReplyOnce)
{
    // With count=1 the forced status covers a single reply, and the handler's normal spending is
    // bypassed.
    ASSERT_EQ(test::httpGet(server->port(), "/_admin/reply-status?cmd=81310&status=5&count=1").status, 200);
    DevClient client(server->port(), testDevice(0x0e), server->key());
    EXPECT_EQ(as<CmdContinueBattleResp>(client.call(continueWith(1)))->status, Uint{5});
    EXPECT_EQ(jewelsOf(0x0e), 1) << "a forced status spends nothing";
    // The stated balance of 1 is correct, so the mismatch reply below can come from the injected
    // fault alone.
    ASSERT_EQ(test::httpGet(server->port(), "/_admin/fault?cmd=81310&reply=990401").status, 200);
    EXPECT_TRUE(as<CmdErrorStatusMismatch>(client.call(continueWith(1))));
    EXPECT_EQ(jewelsOf(0x0e), 1);
    // Both forced replies are used up, so the same request now takes the normal path and spends
    // the jewel.
    EXPECT_EQ(as<CmdContinueBattleResp>(client.call(continueWith(1)))->status, Uint{0});
    EXPECT_EQ(jewelsOf(0x0e), 0);
}

} // namespace
} // namespace vesk::devserver
