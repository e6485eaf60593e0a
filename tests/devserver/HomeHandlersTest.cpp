// The home's entry commands: login-bonus cards stamped once a server day into her present box,
// mails of everyone and her own, the leader and its voices, what is new, and the waiting pop-ups
// answered and cleared at once; seeds refused whole; the order of each connection's requests.

#include "devserver/DevServer.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::as;
using test::DevClient;
using test::testDevice;

// One day in milliseconds: 24 * 60 * 60 * 1000.
constexpr std::int64_t DAY_MS = 86400000;
// The last byte ties each id to its client: 0f to testDevice(0x0f) and 0e to testDevice(0x0e).
const std::string HER = "0123abcd-0000-4000-8000-00000000000f";
const std::string OTHER = "0123abcd-0000-4000-8000-00000000000e";

// She leads with character 2; the other player with character 1, who has no home voices.
const std::string SEED = R"({"players": [
  {"uiid": ")" + HER + R"(", "name": "Her", "party": [2, 1, 3, 4, 5]},
  {"uiid": ")" + OTHER + R"(", "name": "Other"}]})";

// The starter card has two days; card 2 one day; cards 3 (ten days) and 4 (an unknown item) are
// dropped as the data is read.
std::string gameData()
{
    // Ten equal days built in a loop; the item itself is known, so the number of days is what gets
    // card 3 dropped.
    std::string tenDays;
    for (int i = 0; i < 10; ++i) {
        tenDays += std::string(i ? ", " : "") + R"({"itemId": 1, "num": 1})";
    }
    return R"({"items": [{"itemId": 1, "name": "Jewel", "imgFileName": "jewel", "caption": "Shiny", "category": 1,
                          "unit": "個"},
                         {"itemId": 32, "name": "Tea", "imgFileName": "tea_01", "category": 7}],
      "loginBonuses": [
        {"id": 1, "name": "Starter", "message": "Welcome", "starter": true,
         "days": [{"itemId": 1, "num": 5}, {"itemId": 32, "num": 1}]},
        {"id": 2, "name": "Weekend", "animationName": "bonus", "days": [{"itemId": 32, "num": 2}]},
        {"id": 3, "name": "Ten days", "days": [)" +
           tenDays + R"(]},
        {"id": 4, "name": "Unknown item", "days": [{"itemId": 99, "num": 1}]}],
      "mails": [{"mailId": 1, "title": "Welcome", "body": "<p>hi</p>", "createdMs": 1000}],
      "homeVoices": [{"characterId": 2, "voices": [{"voiceFileName": "home/v2", "text": "{0}!"},
                                                   {"voiceFileName": "", "text": "Quiet"}]}]})";
}

// `fields` is a piece of JSON without its braces, such as "fortuneDrawn": true, and must not be
// empty because a comma precedes it. Seeding a uiid that already exists adds to that player
// instead of starting her afresh.
std::string seedFor(const std::string& uiid, const std::string& fields)
{
    return R"({"players": [{"uiid": ")" + uiid + R"(", )" + fields + "}]}";
}

// Each test starts with a fresh server and no cards, own mails or pop-ups for her. The client
// reads the server's port and key, so `server` must stay declared first.
class HomeHandlersTest : public ::testing::Test {
protected:
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, gameData(), true);
    DevClient her{server->port(), testDevice(0x0f), server->key()};

    std::int64_t herId() { return server->players().findByUiid("0123ABCD-0000-4000-8000-00000000000F")->id; }
    // Puts the server clock at noon of the tenth day from now, plus `days`.
    void atDay(std::int64_t days)
    {
        using namespace std::chrono;
        // The offset is always worked out from the real clock, so each call replaces the one
        // before. The ten days ahead keep atDay(-3) in the future of the real clock, and noon
        // leaves half a day before the UTC date changes while a test runs.
        const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        const auto target = (now / DAY_MS + 10 + days) * DAY_MS + DAY_MS / 2;
        // ASSERT needs a function that returns void, and a failure here leaves only this helper;
        // the test itself goes on.
        ASSERT_EQ(test::httpPost(server->port(), "/_admin/clock?offsetMs=" + std::to_string(target - now), "")
                      .status,
                  200);
    }
    // Asking is not just a read: the command stamps the cards due today and puts their presents in
    // the box. A failed reply also gives an empty list, but the expectation inside has then
    // already failed the test.
    std::vector<std::shared_ptr<CmddLoginBonus>> bonuses(DevClient& client)
    {
        const auto resp = as<CmdLoginBonusInfoResp>(client.call(CmdLoginBonusInfo{}));
        EXPECT_TRUE(resp && resp->loginBonusList);
        return resp && resp->loginBonusList ? *resp->loginBonusList
                                            : std::vector<std::shared_ptr<CmddLoginBonus>>{};
    }
    // Reads the box from the server's model without sending a command, so looking does not change
    // the request log or stamp a card. The third value is the present's name, which for a bonus is
    // the name of its card.
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> box(std::int64_t playerId)
    {
        std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> presents;
        for (const auto& p : server->model().presents(playerId)) {
            presents.emplace_back(p.itemId, p.num, p.name);
        }
        return presents;
    }
    std::shared_ptr<CmdNewFlagResp> flags() { return as<CmdNewFlagResp>(her.call(CmdNewFlag{})); }
    // A successful call also clears what was waiting, so a test has to keep the answer if it wants
    // to check more than one field.
    std::shared_ptr<CmdGetHomePopupsResp> popups()
    {
        return as<CmdGetHomePopupsResp>(her.call(CmdGetHomePopups{}));
    }
};

// Moves one server through days 0, -3, 1 and 2. Each step builds on the stamps left by the one
// before, so the blocks cannot be reordered.
TEST_F(HomeHandlersTest, EachCardIsStampedAtMostOncePerServerDayWithItsPresentInHerBox)
{
    atDay(0);
    auto cards = bonuses(her);
    ASSERT_EQ(cards.size(), 1u) << "a new player gets the starter card";
    // The marks show the days stamped before this one: on day 1 both are still 0, and on day 2 the
    // list reads 1, 0.
    EXPECT_EQ(std::tuple(cards[0]->loginBonusId, cards[0]->day, cards[0]->markList, cards[0]->animationName),
              std::tuple(1u, 1u, IntList(std::vector<Int>{0, 0}), std::optional<std::string>("")));
    ASSERT_TRUE(cards[0]->itemList && cards[0]->itemList->size() == 2u);
    const auto& jewel = *cards[0]->itemList->front();
    EXPECT_EQ(std::tuple(jewel.itemId, jewel.num, jewel.itemCategory, jewel.name, jewel.imgFileName,
                         jewel.caption, jewel.unit),
              std::tuple(1u, 5u, 1u, std::optional<std::string>("Jewel"), std::optional<std::string>("jewel"),
                         std::optional<std::string>("Shiny"), std::optional<std::string>("個")));
    using Box = std::vector<std::tuple<std::int64_t, std::int64_t, std::string>>;
    EXPECT_EQ(box(herId()), (Box{{1, 5, "Starter"}}));

    EXPECT_TRUE(bonuses(her).empty()) << "the same day stamps nothing again";
    // The last stamp is now later than the server's day. A check for a different day alone would
    // stamp again here; the card may only move when the day is later.
    atDay(-3);
    EXPECT_TRUE(bonuses(her).empty()) << "nor does a clock set back";
    EXPECT_EQ(box(herId()).size(), 1u);

    atDay(1);
    // Adds card 2 beside the starter card, which she keeps with its one stamp.
    ASSERT_EQ(test::httpPost(server->port(), "/_admin/seed", seedFor(HER, R"("loginBonuses": [2])")).status,
              200);
    cards = bonuses(her);
    ASSERT_EQ(cards.size(), 2u) << "the next day stamps both her cards, in the order she got them";
    EXPECT_EQ(std::tuple(cards[0]->day, cards[0]->markList), std::tuple(2u, IntList(std::vector<Int>{1, 0})));
    EXPECT_EQ(std::tuple(cards[1]->loginBonusId, cards[1]->day, cards[1]->animationName),
              std::tuple(2u, 1u, std::optional<std::string>("bonus")));
    // The starter's second day is a tea and the weekend card's only day is two teas. They are
    // separate presents, not merged by item, and follow the order of the cards.
    EXPECT_EQ(box(herId()), (Box{{1, 5, "Starter"}, {32, 1, "Starter"}, {32, 2, "Weekend"}}));

    // The starter has 2 of 2 days stamped and card 2 has 1 of 1, so a later day finds nothing left
    // to stamp.
    atDay(2);
    EXPECT_TRUE(bonuses(her).empty()) << "a card with every day stamped is done";
    EXPECT_EQ(box(herId()).size(), 3u);
    const auto other = server->players().findByUiid("0123ABCD-0000-4000-8000-00000000000E")->id;
    EXPECT_TRUE(box(other).empty()) << "only the asking player's cards move";
}

// Every seed here mixes good fields with one bad one. A seed written field by field would leave
// the good ones behind, which the three checks at the end of the loop would show.
TEST_F(HomeHandlersTest, ARefusedSeedWritesNothing)
{
    const struct {
        const char* name;
        const char* fields;
    } refused[] = {
        {"an unknown card", R"("loginBonuses": [9])"},
        {"a card of ten days, dropped from the data", R"("loginBonuses": [3])"},
        {"a card with an unknown item, dropped from the data", R"("loginBonuses": [4])"},
        {"more days stamped than the card has", R"("loginBonuses": [{"card": 2, "days": 2}])"},
        {"a card id that is no number", R"("loginBonuses": ["2"])"},
        {"a mail without an id", R"("mails": [{"title": "x"}])"},
        {"a mail under an id of everyone's mails", R"("mails": [{"mailId": 1}])"},
        {"one mail id twice", R"("mails": [{"mailId": 7}, {"mailId": 7}])"},
        {"a mail type beyond 32 bits", R"("mails": [{"mailId": 7, "type": 4294967296}])"},
        {"negative friend points", R"("popups": {"friendPointByClear": -1})"},
        {"a level that is no integer", R"("popups": {"charLvUps": [{"characterId": 1, "currentLv": 2.5}]})"},
    };
    for (const auto& row : refused) {
        // Good values beside the refused one: none of them is written either.
        auto whole = nlohmann::json::parse(seedFor(HER, R"("loginBonuses": [2], "mails": [{"mailId": 8}],
                                                           "popups": {"friendPointByAssist": 3})"));
        // The row's text becomes an object once the braces are added, and its members then replace
        // those of the same name. A row with bad mails thus keeps the good card and the good
        // pop-ups.
        const auto fields = nlohmann::json::parse(std::string("{") + row.fields + "}");
        for (const auto& [key, value] : fields.items()) {
            whole["players"][0][key] = value;
        }
        EXPECT_EQ(test::httpPost(server->port(), "/_admin/seed", whole.dump()).status, 400) << row.name;
        // Empty is the right answer even for the starter card, since no login-bonus command is
        // sent in this test and she has not been given it yet.
        EXPECT_TRUE(server->home().cards(herId()).empty()) << row.name;
        EXPECT_TRUE(server->home().mails(herId()).empty()) << row.name;
        EXPECT_TRUE(server->home().popups(herId()).empty()) << row.name;
    }
}

// Covers the merge of the two sources: mail 1 comes from the game data and reaches both players,
// mail 40 is seeded for her alone.
TEST_F(HomeHandlersTest, HerMailsAreEveryonesThenHerOwnWithEveryField)
{
    EXPECT_EQ(
        test::httpPost(server->port(), "/_admin/seed",
                       seedFor(HER, R"("mails": [{"mailId": 40, "type": 2, "viewType": 2, "title": "Sale",
                                 "body": "<b>now</b>", "titleImage": "ad_t", "bodyImage": "ad_b",
                                 "bodyLink": "urn:shop", "createdMs": 5000}])"))
            .status,
        200);
    const auto resp = as<CmdGetMailListResp>(her.call(CmdGetMailList{}));
    ASSERT_TRUE(resp && resp->mailList && resp->mailList->size() == 2u);
    // The game data gives this mail no type or view type, so the two values of 1 are defaults.
    const auto& welcome = *resp->mailList->at(0);
    EXPECT_EQ(std::tuple(welcome.mailId, welcome.type, welcome.viewType, welcome.title, welcome.isNew),
              std::tuple(1u, 1u, 1u, std::optional<std::string>("Welcome"), true));
    const auto& own = *resp->mailList->at(1);
    EXPECT_EQ(std::tuple(own.mailId, own.type, own.viewType, own.title, own.body, own.titleImage,
                         own.bodyImage, own.bodyLink, own.isNew),
              std::tuple(40u, 2u, 2u, std::optional<std::string>("Sale"),
                         std::optional<std::string>("<b>now</b>"), std::optional<std::string>("ad_t"),
                         std::optional<std::string>("ad_b"), std::optional<std::string>("urn:shop"), true));
    ASSERT_TRUE(own.createDate);
    EXPECT_EQ(own.createDate->ms, 5000.0);

    DevClient other(server->port(), testDevice(0x0e), server->key());
    const auto theirs = as<CmdGetMailListResp>(other.call(CmdGetMailList{}));
    ASSERT_TRUE(theirs && theirs->mailList);
    EXPECT_EQ(theirs->mailList->size(), 1u) << "her own mail is hers alone";
}

// Her party is seeded as 2, 1, 3, 4, 5, so the leader is 2 and not the lowest id. Both voices
// arrive, including the one whose file name is empty, and the {0} in the text is passed on
// unreplaced.
TEST_F(HomeHandlersTest, TheLeaderIsSlotZeroAndItsVoicesComeFromTheData)
{
    const auto leader = as<CmdGetLeaderCharacterResp>(her.call(CmdGetLeaderCharacter{}));
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->leaderCharacterId, 2u);
    const auto voices = as<CmdGetHomeVoiceResp>(her.call(CmdGetHomeVoice{}));
    ASSERT_TRUE(voices && voices->voices && voices->voices->size() == 2u);
    EXPECT_EQ(std::tuple(voices->voices->at(0)->voiceFileName, voices->voices->at(0)->text),
              std::tuple(std::optional<std::string>("home/v2"), std::optional<std::string>("{0}!")));

    // The seed names no party for this player; she is led by character 1, for whom the data has no
    // voices.
    DevClient other(server->port(), testDevice(0x0e), server->key());
    const auto none = as<CmdGetHomeVoiceResp>(other.call(CmdGetHomeVoice{}));
    ASSERT_TRUE(none && none->voices);
    EXPECT_TRUE(none->voices->empty()) << "a leader without voices answers an empty list";
}

TEST_F(HomeHandlersTest, NewFlagsFollowHerBoxMailsAndTodaysFortune)
{
    atDay(0);
    // Nothing has been stamped yet, so the box is empty, while the mail to everyone and the
    // undrawn fortune already count as new.
    auto f = flags();
    ASSERT_TRUE(f);
    EXPECT_EQ(std::tuple(f->isNewPresent, f->isNewMail, f->isNewFendro), std::tuple(false, true, true));
    (void)bonuses(her);
    // The seed marks the fortune as drawn on the server's current day, which is why the flag
    // returns once the clock moves to the next day. The stamp just before has put a present in the
    // box.
    ASSERT_EQ(test::httpPost(server->port(), "/_admin/seed", seedFor(HER, R"("fortuneDrawn": true)")).status,
              200);
    f = flags();
    EXPECT_EQ(std::tuple(f->isNewPresent, f->isNewFendro), std::tuple(true, false));
    atDay(1);
    EXPECT_TRUE(flags()->isNewFendro) << "the fortune is new again the next day";
}

// The fault is set after the pop-ups are seeded and before the first request, so that request gets
// an error and must not clear anything.
TEST_F(HomeHandlersTest, WaitingPopUpsAreAnsweredOnceAndAFaultKeepsThem)
{
    ASSERT_EQ(test::httpPost(server->port(), "/_admin/seed", seedFor(HER, R"("popups": {
                  "stories": [{"category": 2, "storyName": "Locked"}], "friendPointByClear": 10,
                  "friendPointByAssist": 4, "numAssist": 2,
                  "charLvUps": [{"characterId": 3, "previousLv": 1, "currentLv": 2, "voiceFileName": "lv/v3"}]})"))
                  .status,
              200);
    ASSERT_EQ(test::httpPost(server->port(), "/_admin/fault?cmd=110810", "").status, 200);
    EXPECT_TRUE(as<CmdErrorOnServer>(her.call(CmdGetHomePopups{})));

    // This is the second request but the first real answer, and it still holds all that was
    // seeded.
    const auto resp = popups();
    ASSERT_TRUE(resp && resp->stories && resp->charLvUps);
    ASSERT_EQ(resp->stories->size(), 1u);
    EXPECT_EQ(std::tuple(resp->stories->front()->category, resp->stories->front()->storyName),
              std::tuple(2, std::optional<std::string>("Locked")));
    EXPECT_EQ(std::tuple(resp->friendPointByClear, resp->friendPointByAssist, resp->numAssist),
              std::tuple(10u, 4u, 2u));
    ASSERT_EQ(resp->charLvUps->size(), 1u);
    const auto& up = *resp->charLvUps->front();
    EXPECT_EQ(std::tuple(up.characterId, up.previousLv, up.currentLv, up.voiceFileName),
              std::tuple(3, 1, 2, std::optional<std::string>("lv/v3")));

    // The lists are present but empty and the numbers are back to 0, so a client can read the
    // answer without a special case for nothing waiting.
    const auto again = popups();
    ASSERT_TRUE(again && again->stories && again->charLvUps);
    EXPECT_EQ(std::tuple(again->stories->size(), again->charLvUps->size(), again->friendPointByClear,
                         again->numAssist),
              std::tuple(std::size_t{0}, std::size_t{0}, 0u, 0u))
        << "answered once, then cleared";
}

TEST_F(HomeHandlersTest, EachConnectionsRequestsAreLoggedInOrder)
{
    (void)her.call(CmdGetLeaderCharacter{});
    (void)her.call(CmdNewFlag{});
    (void)her.call(CmdGetHomePopups{});
    // Opens a second connection, whose single command must not appear in her list.
    DevClient other(server->port(), testDevice(0x0e), server->key());
    (void)other.call(CmdGetMailList{});

    // Fetches the log over HTTP and gives its array of connections, one entry per client with the
    // command numbers it sent. An empty query asks for every connection.
    const auto log = [&](const std::string& query) {
        const auto answer = test::httpGet(server->port(), "/_admin/requests" + query);
        EXPECT_EQ(answer.status, 200);
        return nlohmann::json::parse(answer.body).at("connections");
    };
    const auto hers = log("?uiid=" + HER);
    ASSERT_EQ(hers.size(), 1u);
    // The numbers stand for the three calls above in the order sent: leader, new flags, pop-ups.
    EXPECT_EQ(hers[0].at("commands").get<std::vector<int>>(), (std::vector<int>{81200, 110110, 110810}));
    const auto all = log("");
    ASSERT_EQ(all.size(), 2u);
    // Connections are listed in the order they were made, so the other player's is second and
    // holds only her mail request.
    EXPECT_EQ(all[1].at("commands").get<std::vector<int>>(), std::vector<int>{111000});

    // Clearing removes the entries although both clients are still connected.
    EXPECT_EQ(test::httpGet(server->port(), "/_admin/requests?clear=1").status, 200);
    EXPECT_TRUE(log("").empty());
}

// Compares the parsed cards with the raw JSON, because parsing drops a bad card without an error
// and a mistake in the sample data would otherwise go unseen. A starter is needed since it is the
// card a new player gets.
TEST(HomeContentTest, TheSampleCardsAreAllKeptAndOneIsTheStarter)
{
    std::ifstream file(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << file.rdbuf();
    const auto data = GameData::parse(text.str());
    EXPECT_EQ(data.loginBonuses.size(), nlohmann::json::parse(text.str()).at("loginBonuses").size())
        << "no sample card is dropped as the data is read";
    EXPECT_TRUE(std::any_of(data.loginBonuses.begin(), data.loginBonuses.end(),
                            [](const LoginBonusDef& card) { return card.starter; }));
    // `contains` asks for an entry per character from 1 to 6; it does not check that the entry
    // holds any voices.
    for (std::int64_t character = 1; character <= 6; ++character) {
        EXPECT_TRUE(data.homeVoices.contains(character)) << character;
    }
}

} // namespace
} // namespace vesk::devserver
