/*
 * Checks the lists of areas and quests, the banners and their admin switch. Most checks read a
 * list through the client, act on the server and read the list again, so that both the direct
 * answer and its lasting effect are seen. The helpers reduce a reply to plain pairs or a map that
 * can be compared in one step. Each test gets its own server, because asking for quests, tapping
 * and switching banners all change its state.
 */
#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;
using test::httpGet;

// The only player, so she is player 1 where the tests ask the server for banner taps.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Reader", "stamina": 10, "maxStamina": 20}]})";

// Area 3 opens once quest 101 is cleared; area 2 has no quests.
const std::string GAME_DATA = R"({
  "areas": [
    {"id": 1, "name": "森", "xmlName": "area_01", "bgImgPath": "bg_area_01"},
    {"id": 2, "name": "丘", "xmlName": "area_02", "bgImgPath": "bg_area_02"},
    {"id": 3, "name": "谷", "xmlName": "area_03", "bgImgPath": "bg_area_03", "openedByQuest": 101}],
  "quests": [
    {"id": 101, "areaId": 1, "title": "入口", "board": "q_001_01", "difficulty": 1, "stamina": 3},
    {"id": 102, "areaId": 1, "title": "奥", "board": "q_001_02", "difficulty": 2, "stamina": 4},
    {"id": 301, "areaId": 3, "title": "小道", "board": "q_003_01", "difficulty": 2, "stamina": 5}],
  "banners": [{"position": 7, "imgFileName": "ad_quest_01", "link": "urn:quest:area:1"}]})";

// Only the last byte varies; 0x0f gives the uiid of the seeded player.
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

// Null for a reply of any other type, which lets the tests tell a list from an error.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

// Area id to its new mark, in the reply's order.
std::vector<std::pair<Uint, bool>> areas(DevClient& client)
{
    // Stays empty when the reply is missing or of another type, so a failed request shows up as a
    // mismatch with the expected areas.
    std::vector<std::pair<Uint, bool>> listed;
    const auto resp = as<CmdGetAreaListResp>(client.call(CmdGetAreaList{}));
    if (resp && resp->areaList) {
        for (const auto& area : *resp->areaList) {
            listed.emplace_back(area->areaId, area->isNew);
        }
    }
    return listed;
}

// Hands back the bare message, because some callers expect a quest list and others an error. A
// successful request also takes the new mark off the area.
std::shared_ptr<Message> quests(DevClient& client, Uint areaId)
{
    CmdGetQuestList request;
    request.areaId = areaId;
    return client.call(request);
}

// Position to picture and link, as 110300 answers them.
using BannerTexts = std::map<std::string, std::pair<std::string, std::string>>;

// Asks for positions 3 and 7, the two that the tests switch. A position without a banner is
// missing from the map, while an unset picture or link inside a banner is shown as the text null,
// so that it differs from an empty one.
BannerTexts banners(DevClient& client)
{
    CmdGetBanner request;
    request.positions = std::vector<std::uint32_t>{3, 7};
    BannerTexts listed;
    const auto resp = as<CmdGetBannerResp>(client.call(request));
    if (resp && resp->bannerMap) {
        for (const auto& [position, banner] : *resp->bannerMap) {
            listed[position] = {banner->imgFileName.value_or("null"), banner->link.value_or("null")};
        }
    }
    return listed;
}

class QuestHandlersTest : public ::testing::Test {
protected:
    std::unique_ptr<DevServer> server = test::startSeededServer(SEED, GAME_DATA, true);
};

TEST_F(QuestHandlersTest, OpenAreasAreNewUntilTheirQuestsAreAskedForAndLockedOrUnknownAreasAreRefused)
{
    DevClient client(server->port(), uiid(0x0f), server->key());
    // Area 3 is not listed because quest 101 has not been cleared.
    EXPECT_EQ(areas(client), (std::vector<std::pair<Uint, bool>>{{1, true}, {2, true}}));

    const auto forest = as<CmdGetQuestListResp>(quests(client, 1));
    ASSERT_TRUE(forest && forest->questList);
    ASSERT_EQ(forest->questList->size(), 2u);
    const auto& first = *forest->questList->front();
    // The seeded board arrives as xmlName and the seeded stamina of 3 as actionPoint. A clear
    // status of 0 goes with a quest not yet cleared.
    EXPECT_EQ(std::tuple(first.questId, first.questName, first.xmlName, first.difficulty, first.actionPoint,
                         first.clearStatus),
              std::tuple(Uint{101}, std::optional<std::string>("入口"),
                         std::optional<std::string>("q_001_01"), Uint{1}, Uint{3}, Uint{0}));
    // Area 2 is open but has no quests, so the answer is an empty list and not an error, and it
    // still loses its new mark.
    const auto hill = as<CmdGetQuestListResp>(quests(client, 2));
    ASSERT_TRUE(hill && hill->questList);
    EXPECT_TRUE(hill->questList->empty());
    EXPECT_EQ(areas(client), (std::vector<std::pair<Uint, bool>>{{1, false}, {2, false}}));

    // Area 3 exists but is locked, and 99 does not exist; both are refused in the same way.
    for (const Uint refused : {Uint{3}, Uint{99}}) {
        EXPECT_TRUE(as<CmdErrorOnServer>(quests(client, refused))) << "area " << refused;
    }
    EXPECT_EQ(areas(client).size(), 2u) << "a refused request changes nothing";
}

TEST_F(QuestHandlersTest, BannersComeByPositionAbsentWhereUnsetAndEachTapIsRecorded)
{
    DevClient client(server->port(), uiid(0x0f), server->key());
    CmdGetBanner request;
    // Position 3 has no banner in the game data, so only one entry may come back.
    request.positions = std::vector<std::uint32_t>{3, 7};
    const auto resp = as<CmdGetBannerResp>(client.call(request));
    ASSERT_TRUE(resp && resp->bannerMap);
    ASSERT_EQ(resp->bannerMap->size(), 1u);
    // The map is keyed by the position as text, not as a number.
    EXPECT_EQ(resp->bannerMap->front().first, "7");
    EXPECT_EQ(resp->bannerMap->front().second->imgFileName, std::optional<std::string>("ad_quest_01"));
    EXPECT_EQ(resp->bannerMap->front().second->link, std::optional<std::string>("urn:quest:area:1"));
    // A baseline of 0, so that the counts of 1 and 2 below come from the taps alone. It is fatal
    // because those counts mean nothing without it.
    ASSERT_EQ(server->party().bannerTaps(1), 0);
    for (int tap = 1; tap <= 2; ++tap) {
        EXPECT_TRUE(as<CmdTapBannerResp>(client.call(CmdTapBanner{})));
        EXPECT_EQ(server->party().bannerTaps(1), tap) << "each tap is recorded for her";
    }
}

TEST_F(QuestHandlersTest, TheAdminSwitchSetsUnsetsOrEmptiesABannerAndRefusesWhatItCannotApply)
{
    DevClient client(server->port(), uiid(0x0f), server->key());
    const std::pair<std::string, std::string> content{"ad_quest_01", "urn:quest:area:1"};
    // The steps run in order against one server, and each expects what the earlier ones left.
    // Emptying the picture in the second step gives two empty texts, since the link was emptied in
    // the first. The third sends its colons as %3A, and the fourth leaves out the link and gets an
    // empty one. The sixth is the same call as the first but is refused, because the fifth removed
    // that banner. The last names a part that cannot be emptied.
    const struct {
        std::string call;
        int status;
        BannerTexts after;
    } steps[] = {
        {"position=7&empty=link", 200, {{"7", {"ad_quest_01", ""}}}},
        {"position=7&empty=picture", 200, {{"7", {"", ""}}}},
        {"position=7&imgFileName=ad_sample_01&link=urn%3Ashop%3Atop",
         200,
         {{"7", {"ad_sample_01", "urn:shop:top"}}}},
        {"position=3&imgFileName=ad_home_01",
         200,
         {{"3", {"ad_home_01", ""}}, {"7", {"ad_sample_01", "urn:shop:top"}}}},
        {"position=7&unset=1", 200, {{"3", {"ad_home_01", ""}}}},
        {"position=7&empty=link", 400, {{"3", {"ad_home_01", ""}}}},
        {"position=3&empty=title", 400, {{"3", {"ad_home_01", ""}}}},
    };
    EXPECT_EQ(banners(client), (BannerTexts{{"7", content}}));
    for (const auto& step : steps) {
        EXPECT_EQ(httpGet(server->port(), "/_admin/banner?" + step.call).status, step.status) << step.call;
        // Read again after refused calls too, so that a 400 is also shown to leave the banners as
        // they were.
        EXPECT_EQ(banners(client), step.after) << step.call;
    }
}

} // namespace
} // namespace vesk::devserver
