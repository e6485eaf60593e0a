/*
 * Checks the party a player sees, the swapping of its members and the assists offered to her. The
 * seed is put together from small JSON builders whose numbers follow from the player and character
 * ids, so an expected value can be worked out from an id. Each test starts its own server from
 * that seed and asks as one of its players. The answers are compared both as messages and, for the
 * assist offer, with the state the server keeps.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;

// Ends in n as two hex digits, so 7 gives 07 and 18 gives 12. It must agree with uiid() below,
// which builds the same id as bytes for the login.
std::string uiidText(int n)
{
    const char* hex = "0123456789abcdef";
    return std::string("0123abcd-0000-4000-8000-0000000000") + hex[n / 16 % 16] + hex[n % 16];
}

native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

// Level is id + 1, hp 100 + id and atk 10 + id, so character 3 has 4, 103 and 13. A costume of 0
// means that none is worn.
std::string character(int id, int costume)
{
    return R"({"characterId": )" + std::to_string(id) + R"(, "level": )" + std::to_string(id + 1) +
           R"(, "hp": )" + std::to_string(100 + id) + R"(, "atk": )" + std::to_string(10 + id) +
           R"(, "costumeId": )" + std::to_string(costume) + "}";
}

// Name, rank and message all carry n. The extra text is placed after the characters, so it must be
// empty or begin with a comma to keep the JSON valid.
std::string player(int n, const std::string& extra, bool withCharacters = true)
{
    std::string characters;
    // Without characters the loop does not run at all and the player gets an empty list. Otherwise
    // there are six, one more than a party holds, which leaves character 6 owned but outside the
    // party.
    for (int id = 1; withCharacters && id <= 6; ++id) {
        // Only character 3 wears a costume, so a test can tell worn from not worn by the id alone.
        characters += (id > 1 ? ", " : "") + character(id, id == 3 ? 3001 : 0);
    }
    return R"({"uiid": ")" + uiidText(n) + R"(", "name": "P)" + std::to_string(n) + R"(", "rank": )" +
           std::to_string(n) + R"(, "message": "hi )" + std::to_string(n) + R"(", "characters": [)" +
           characters + "]" + extra + "}";
}

// She (1) leads with character 3 and has players 2 and 3 as friends; 4 to 7 are strangers, 7
// without characters, so that it lends none; 2 leads with character 3 too.
std::string seed()
{
    return R"({"players": [)" +
           player(1, R"(, "party": [3, 1, 2, 4, 5], "friends": [")" + uiidText(3) + R"(", ")" + uiidText(2) +
                         R"("])") +
           ", " + player(2, R"(, "party": [3, 2, 1, 4, 5])") + ", " + player(3, "") + ", " + player(4, "") +
           ", " + player(5, "") + ", " + player(6, "") + ", " + player(7, "", false) + "]}";
}

// Character 3 has a line with a voice, character 4 an empty line without one, and the others none.
const std::string GAME_DATA = R"({
  "costumes": [{"id": 3001, "characterId": 3, "position": 9, "imgFileName1": "c03_up_001",
                "imgFileName2": "c03_under_001", "name": "夏服", "assistEffects": [1, 4]}],
  "characterLines": [{"characterId": 3, "text": "任せて", "voiceFileName": "v_c03_001"},
                     {"characterId": 4, "text": ""}]})";

template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

// The character ids in the order of the reply, which is the slot order. A missing or different
// reply also gives an empty list, so a test that expects an empty party cannot tell the two apart.
std::vector<Uint> partyOf(DevClient& client)
{
    std::vector<Uint> ids;
    const auto resp = as<CmdGetCharacterListResp>(client.call(CmdGetCharacterList{}));
    if (resp && resp->characterList) {
        for (const auto& c : *resp->characterList) {
            ids.push_back(c->charaterId);
        }
    }
    return ids;
}

class PartyHandlersTest : public ::testing::Test {
protected:
    // Built anew for each test, so swaps made in one do not reach another.
    std::unique_ptr<DevServer> server = test::startSeededServer(seed(), GAME_DATA);
};

TEST_F(PartyHandlersTest, ThePartyComesInSlotOrderWithItsWornCostumesAsFullRecords)
{
    DevClient her(server->port(), uiid(1), server->key());
    const auto resp = as<CmdGetCharacterListResp>(her.call(CmdGetCharacterList{}));
    ASSERT_TRUE(resp && resp->characterList);
    ASSERT_EQ(resp->characterList->size(), 5u);
    const auto& leader = *resp->characterList->front();
    // Character 3 leads because the seeded party is 3, 1, 2, 4, 5, not because of its id.
    EXPECT_EQ(std::tuple(leader.charaterId, leader.level, leader.hp, leader.atk),
              std::tuple(3u, 4u, 103u, 13u));
    ASSERT_TRUE(leader.costume && leader.costume->costumeList);
    ASSERT_EQ(leader.costume->costumeList->size(), 1u);
    const auto& worn = *leader.costume->costumeList->front();
    EXPECT_EQ(std::tuple(worn.costumeId, worn.characterId, worn.position, worn.imgFileName1,
                         worn.imgFileName2, worn.isWorn),
              std::tuple(3001u, 3u, 9u, std::optional<std::string>("c03_up_001"),
                         std::optional<std::string>("c03_under_001"), true));
    EXPECT_EQ(worn.assistEffects, (std::vector<std::int32_t>{1, 4}));
    // Character 1 is in the second slot: its costume record is present but the list inside is
    // empty.
    EXPECT_TRUE((*resp->characterList)[1]->costume->costumeList->empty()) << "nothing worn";

    EXPECT_EQ(partyOf(her), (std::vector<Uint>{3, 1, 2, 4, 5}));
    DevClient other(server->port(), uiid(4), server->key());
    // Player 4 owns characters 1 to 6 but has no party in the seed, and gets the first five in id
    // order.
    EXPECT_EQ(partyOf(other), (std::vector<Uint>{1, 2, 3, 4, 5})) << "a seed without a party";
    DevClient empty(server->port(), uiid(7), server->key());
    EXPECT_TRUE(partyOf(empty).empty()) << "no character she lacks is made up";
}

TEST_F(PartyHandlersTest, ASwapOfTwoPartyMembersIsAnsweredWithTheMoverLineAndAnythingElseChangesNothing)
{
    DevClient her(server->port(), uiid(1), server->key());
    // The steps build on each other, since all go to the same server. The party 3, 1, 2, 4, 5
    // becomes 4, 1, 2, 3, 5 after swapping 3 and 4, then 5, 1, 2, 3, 4 after swapping 4 and 5. The
    // last three are refused with status 1: a character with itself, character 6 who is owned but
    // not in the party, and character 9 whom she does not own.
    const struct {
        Uint start;
        Uint end;
        Uint status;
        std::string text;
        std::string voice;
        std::vector<Uint> after;
    } steps[] = {
        {3, 4, 0, "任せて", "v_c03_001", {4, 1, 2, 3, 5}},
        {4, 5, 0, "", "", {5, 1, 2, 3, 4}},
        {1, 1, 1, "", "", {5, 1, 2, 3, 4}},
        {1, 6, 1, "", "", {5, 1, 2, 3, 4}},
        {9, 1, 1, "", "", {5, 1, 2, 3, 4}},
    };
    for (const auto& step : steps) {
        CmdCharacterChange request;
        request.startCharacterId = step.start;
        request.endCharacterId = step.end;
        const auto resp = as<CmdCharacterChangeResp>(her.call(request));
        ASSERT_TRUE(resp) << step.start << "<->" << step.end;
        // An absent text and an empty one count as equal here. The line belongs to the start
        // character: 3 speaks in the first step, and 4 has only an empty line in the second.
        EXPECT_EQ(std::tuple(resp->status, resp->text.value_or(""), resp->voiceFileName.value_or("")),
                  std::tuple(step.status, step.text, step.voice))
            << step.start << "<->" << step.end;
        // Reads the party back from the server, which shows that a good swap was kept and a
        // refused one left no trace.
        EXPECT_EQ(partyOf(her), step.after) << step.start << "<->" << step.end;
    }
}

TEST_F(PartyHandlersTest, AssistsAreHerFriendsInOrderThenThreeOthersLendingTheirLeaderAndTheOfferIsKept)
{
    DevClient her(server->port(), uiid(1), server->key());
    const auto resp = as<CmdGetAssistListResp>(her.call(CmdGetAssistList{}));
    ASSERT_TRUE(resp && resp->assistFriendList && resp->assistRandomList);
    ASSERT_EQ(resp->assistFriendList->size(), 2u);
    const auto& first = *resp->assistFriendList->front();
    // Player 3 comes first because the friend list in the seed is 3, 2 and not sorted by id. With
    // no party of its own it leads with character 1, hence level 2, hp 101 and atk 11. A friend
    // brings 20 points, a stranger 10.
    EXPECT_EQ(std::tuple(first.playerId, first.name, first.playerRank, first.profileMessage,
                         first.characterId, first.level, first.hp, first.atk, first.isFriend,
                         first.acquiringFriendPt),
              std::tuple(3.0, std::optional<std::string>("P3"), 3u, std::optional<std::string>("hi 3"), 1u,
                         2u, 101u, 11u, true, 20u));
    const auto& second = *resp->assistFriendList->back();
    // Player 2 has a seeded party led by character 3, so the costume and its assist effects must
    // come along.
    EXPECT_EQ(std::tuple(second.playerId, second.characterId), std::tuple(2.0, 3u));
    ASSERT_TRUE(second.costumeList && second.costumeList->size() == 1u);
    EXPECT_EQ(second.costumeList->front()->assistEffects, (std::vector<std::int32_t>{1, 4}));

    // A set, so that a stranger offered twice would leave fewer than three entries.
    std::set<double> strangers;
    // Pairs of player and lent character, begun with the two friends and extended with the
    // strangers as the reply lists them. The order of the strangers is therefore taken from the
    // reply and not fixed by the test.
    std::vector<AssistOffer> offered{{3, 1}, {2, 3}};
    for (const auto& assist : *resp->assistRandomList) {
        EXPECT_FALSE(assist->isFriend);
        EXPECT_EQ(assist->acquiringFriendPt, 10u);
        strangers.insert(assist->playerId);
        offered.push_back({static_cast<std::int64_t>(assist->playerId), assist->characterId});
    }
    EXPECT_EQ(strangers.size(), 3u);
    // Players 4, 5 and 6 are the only candidates: 1 is she, 2 and 3 are friends and 7 has no
    // character to lend. Three distinct ids in this range therefore mean that all of them were
    // offered.
    for (const double id : strangers) {
        EXPECT_TRUE(id >= 4.0 && id <= 6.0)
            << "neither she, a friend nor a player without characters: " << id;
    }
    // The server must remember the very offer it sent, in the same order.
    EXPECT_EQ(server->party().assistOffers(1), offered);
}

} // namespace
} // namespace vesk::devserver
