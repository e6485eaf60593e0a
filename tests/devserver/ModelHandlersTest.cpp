/*
 * Checks how the server answers claims to recover stamina, by item or by jewels, and requests for
 * an unknown still category. Each test talks to a freshly seeded server, so what one spends is not
 * missing in another. Within a test the order matters, because the requests change the player's
 * stock and stamina and later expectations build on that.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;

// Full has stamina at its maximum, and Poor has 1 of 20. Both hold 3 jewels, less than the
// recovery price of 5, and each owns a different recovery item.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Full", "jewels": 3, "stamina": 20,
   "maxStamina": 20, "items": {"32": 2, "1": 5}},
  {"uiid": "0123abcd-0000-4000-8000-0000000000ff", "name": "Poor", "jewels": 3, "stamina": 1,
   "maxStamina": 20, "items": {"33": 1}}]})";

const std::string GAME_DATA = R"({"jewelRecoveryPrice": 5,
  "items": [{"itemId": 32, "name": "tea"}, {"itemId": 33, "name": "blend"}]})";

// The binary form of the uiids in the seed, which differ only in their last byte: 0f is Full and
// ff is Poor.
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

// Gives null when the reply is missing or of another type, so a check on the result also tests
// which message came back.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

CmdRecoveryByItem byItem(Uint itemId)
{
    CmdRecoveryByItem request;
    request.itemId = itemId;
    return request;
}

CmdRecoveryInJewel inJewel(Uint jewels)
{
    CmdRecoveryInJewel request;
    request.jewelAtRequest = jewels;
    return request;
}

// Asks the server itself how many of an item the player holds. 999 stands for no usable answer, so
// that it cannot be mistaken for a real count of 0.
Uint count(DevClient& client, Uint itemId)
{
    CmdGetSpecifiedItems request;
    request.itemIds = std::vector{itemId};
    const auto resp = as<CmdGetSpecifiedItemsResp>(client.call(request));
    return resp && resp->recoveryItemList && !resp->recoveryItemList->empty()
               ? resp->recoveryItemList->front()->num
               : 999;
}

class ModelHandlersTest : public ::testing::Test {
protected:
    void SetUp() override { server = test::startSeededServer(SEED, GAME_DATA); }
    std::unique_ptr<DevServer> server;
};

TEST_F(ModelHandlersTest, RecoveryClaimsAreChecked)
{
    DevClient full(server->port(), uiid(0x0f), server->key());
    // The player owns five of item 1, so the refusal is due to the kind of item and not to a lack
    // of it.
    EXPECT_TRUE(as<CmdErrorOnServer>(full.call(byItem(1)))) << "only the two recovery items";
    const auto already = as<CmdRecoveryByItemResp>(full.call(byItem(32)));
    ASSERT_TRUE(already);
    EXPECT_EQ(std::tie(already->status, already->stamina), std::make_tuple(2u, 20u));
    EXPECT_EQ(count(full, 32), 2u) << "nothing is spent at full stamina";
    // Status 2, not 1, although 3 jewels would not cover the price of 5: full stamina takes
    // precedence.
    const auto fullJewel = as<CmdRecoveryInJewelResp>(full.call(inJewel(3)));
    ASSERT_TRUE(fullJewel);
    EXPECT_EQ(std::tie(fullJewel->status, fullJewel->jewel), std::make_tuple(2u, 3u));

    DevClient poor(server->port(), uiid(0xff), server->key());
    EXPECT_TRUE(as<CmdErrorOnServer>(poor.call(byItem(32)))) << "an item the player does not own";
    // The request claims 4 jewels where the player has 3, which is answered with a mismatch of its
    // own type, not with the general error.
    EXPECT_TRUE(as<CmdErrorStatusMismatch>(poor.call(inJewel(4))));
    // Here the claimed count is right but 3 is below the price of 5, so status 1 comes back with
    // stamina and jewels unchanged.
    const auto shortOf = as<CmdRecoveryInJewelResp>(poor.call(inJewel(3)));
    ASSERT_TRUE(shortOf);
    EXPECT_EQ(std::tie(shortOf->status, shortOf->stamina, shortOf->jewel), std::make_tuple(1u, 1u, 3u));
    // One use of item 33 lifts stamina from 1 to the full 20, so no time to recover is left.
    const auto all = as<CmdRecoveryByItemResp>(poor.call(byItem(33)));
    ASSERT_TRUE(all);
    EXPECT_EQ(std::tie(all->status, all->stamina, all->timeToRecover), std::make_tuple(0u, 20u, 0.0));
    // The spent item must still be listed with a count of 0; if the server left it out, count()
    // would give 999.
    EXPECT_EQ(count(poor, 33), 0u);
}

TEST_F(ModelHandlersTest, UnknownStillCategoryIsRefused)
{
    DevClient client(server->port(), uiid(0x0f), server->key());
    for (const Int category : {0, 5}) {
        CmdGetStillList request;
        request.category = category;
        EXPECT_TRUE(as<CmdErrorOnServer>(client.call(request))) << category;
    }
}

} // namespace
} // namespace vesk::devserver
