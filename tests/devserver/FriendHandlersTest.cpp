// A friend request after a quest: only to another existing player who is not her friend yet;
// full slots on either side and a repeated request answer their statuses and record nothing.

#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::as;
using test::DevClient;
using test::testDevice;

// `last` is written as two hex digits, so 0x10 ends in "10". The id has 36 characters and fits the
// buffer with its terminator; a value above 0xff would lengthen it and no longer match a device.
std::string uiidText(int last)
{
    char text[40];
    std::snprintf(text, sizeof text, "0123abcd-0000-4000-8000-0000000000%02x", last);
    return text;
}

// She (0x01) has one friend (0x04); 0x02 has all 20 slots taken by 0x10 to 0x23; 0x03 has none.
std::string seed()
{
    std::string players = R"({"uiid": ")" + uiidText(1) + R"(", "name": "Her", "friends": [")" + uiidText(4) +
                          R"("]}, {"uiid": ")" + uiidText(3) + R"(", "name": "Other"}, {"uiid": ")" +
                          uiidText(4) + R"(", "name": "Friend"})";
    // Kept apart from `players`, since its friend list grows in the same loop that adds those
    // friends as players.
    std::string full = R"({"uiid": ")" + uiidText(2) + R"(", "name": "Full", "friends": [)";
    for (int last = 0x10; last < 0x10 + 20; ++last) {
        players += R"(, {"uiid": ")" + uiidText(last) + R"(", "name": "F"})";
        full += (last > 0x10 ? ", \"" : "\"") + uiidText(last) + "\"";
    }
    return R"({"players": [)" + players + ", " + full + "]}]}";
}

class FriendHandlersTest : public ::testing::Test {
protected:
    std::unique_ptr<DevServer> server = test::startSeededServer(seed(), "{}", true);
    DevClient her{server->port(), testDevice(0x01), server->key()};

    // The server assigns the ids, so they are looked up and not written down. The lookup takes
    // upper case, and the result is a double because the request carries it as one. The device
    // must be in the seed, as the lookup's result is used unchecked.
    double idOf(int last)
    {
        auto uiid = uiidText(last);
        std::transform(uiid.begin(), uiid.end(), uiid.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        return static_cast<double>(server->players().findByUiid(uiid)->id);
    }
    std::shared_ptr<Message> offer(DevClient& client, double userId)
    {
        CmdOfferFriend request;
        request.userId = userId;
        return client.call(request);
    }
    // An error reply gives no value instead of 0, so it cannot pass for an accepted request.
    std::optional<Uint> statusOf(DevClient& client, double userId)
    {
        const auto resp = as<CmdOfferFriendResp>(offer(client, userId));
        return resp ? std::optional(resp->status) : std::nullopt;
    }
};

TEST_F(FriendHandlersTest, ARequestGoesOnlyToAnotherPlayerWhoIsNoFriendYet)
{
    // The fraction would become player 3's id if it were cut to an integer, and the large value is
    // 2 to the power of 53, past which a double skips integers.
    const struct {
        const char* name;
        double userId;
    } refused[] = {
        {"no number", std::nan("")},
        {"an infinite id", INFINITY},
        {"id 0", 0},
        {"a negative id", -idOf(3)},
        {"a fraction", idOf(3) + 0.5},
        {"an id beyond what a double holds exactly", 9007199254740992.0},
        {"no such player", 99999},
        {"herself", idOf(1)},
        {"her friend", idOf(4)},
    };
    for (const auto& row : refused) {
        const auto error = as<CmdErrorOnServer>(offer(her, row.userId));
        ASSERT_TRUE(error) << row.name;
        EXPECT_EQ(error->requestedCommandNo, CmdOfferFriend::CMD) << row.name;
    }
    // Uses player 3 on purpose: a negative or fractional id wrongly taken for hers would already
    // have been recorded, and this would answer 3 instead of 0.
    EXPECT_EQ(statusOf(her, idOf(3)), 0u) << "the refusals recorded nothing";
    EXPECT_EQ(statusOf(her, idOf(3)), 3u) << "asked already";
}

// 20 friends fill a player's slots. Player 2 is refused once as the receiver, status 2, and once
// as the sender, status 1.
TEST_F(FriendHandlersTest, FullSlotsOnEitherSideAnswerTheirStatusAndRecordNothing)
{
    EXPECT_EQ(statusOf(her, idOf(2)), 2u) << "the other player's slots are full";
    DevClient full(server->port(), testDevice(0x02), server->key());
    EXPECT_EQ(statusOf(full, idOf(3)), 1u) << "her own slots are full";
    DevClient other(server->port(), testDevice(0x03), server->key());
    EXPECT_EQ(statusOf(other, idOf(1)), 0u) << "neither request was recorded against her";
}

// Neither admin call gives a count, and each replaces one reply. The final request is then handled
// for real, and its 0 instead of 3 shows that the two before were not recorded.
TEST_F(FriendHandlersTest, TheAdminsStatusAndFaultAnswerInPlaceOfTheRequest)
{
    EXPECT_EQ(test::httpPost(server->port(), "/_admin/reply-status?cmd=150500&status=4", "").status, 200);
    EXPECT_EQ(statusOf(her, idOf(3)), 4u);
    EXPECT_EQ(test::httpPost(server->port(), "/_admin/fault?cmd=150500", "").status, 200);
    EXPECT_TRUE(as<CmdErrorOnServer>(offer(her, idOf(3))));
    EXPECT_EQ(statusOf(her, idOf(3)), 0u) << "neither changed anything";
}

} // namespace
} // namespace vesk::devserver
