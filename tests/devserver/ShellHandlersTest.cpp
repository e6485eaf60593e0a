#include "devserver/DevServer.hpp"
#include "devserver/support/DevClient.hpp"
#include "devserver/support/SeededServer.hpp"
#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using test::DevClient;

const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Reader", "stamina": 10, "maxStamina": 20,
   "items": {"40": 3}, "reads": ["story_main/story_main_01/story_main_01_01"],
   "characters": [{"characterId": 2, "name": "Renji", "level": 3}]}]})";

const std::string GAME_DATA = R"({
  "scenarios": [
    {"id": "story_main/story_main_00/story_main_00", "category": 1, "storyId": 0, "stamina": 0},
    {"id": "story_main/story_main_01/story_main_01_01", "category": 1, "storyId": 1, "stamina": 0},
    {"id": "story_main/story_main_01/story_main_01_02", "category": 1, "storyId": 1, "stamina": 4,
     "keyItemId": 40, "numKeys": 1, "keyItemName": "鍵"}],
  "marqueeListMap": {"18": ["一行目", "二行目"], "23": []}})";

native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
}

CmdStartStory start(const std::string& id, Uint stamina)
{
    CmdStartStory request;
    request.id = id;
    request.staminaAtRequest = stamina;
    return request;
}

Uint staminaOf(DevClient& client)
{
    const auto status = as<CmdGetUserStatusResp>(client.call(CmdGetUserStatus{}));
    return status && status->userStatus ? status->userStatus->stamina : 999;
}

class ShellHandlersTest : public ::testing::Test {
protected:
    void startServer() { server = test::startSeededServer(SEED, GAME_DATA); }
    std::unique_ptr<DevServer> server;
};

TEST_F(ShellHandlersTest, MarqueeListComesFromTheGameData)
{
    startServer();
    DevClient client(server->port(), uiid(0x0f), server->key());
    const auto resp = as<CmdGetMarqueeListResp>(client.call(CmdGetMarqueeList{}));
    ASSERT_TRUE(resp && resp->marqueeListMap);
    ASSERT_EQ(resp->marqueeListMap->size(), 2u);
    EXPECT_EQ(resp->marqueeListMap->at(0).first, "18");
    EXPECT_EQ(resp->marqueeListMap->at(0).second, (std::vector<std::string>{"一行目", "二行目"}));
}

TEST_F(ShellHandlersTest, StartOfAStoryChecksTheCatalogueAndTheStaminaAndSpendsTheCost)
{
    startServer();
    DevClient client(server->port(), uiid(0x0f), server->key());
    EXPECT_TRUE(as<CmdErrorOnServer>(client.call(start("story_main/none", 10))));
    EXPECT_TRUE(
        as<CmdErrorStatusMismatch>(client.call(start("story_main/story_main_01/story_main_01_02", 9))));
    EXPECT_EQ(staminaOf(client), 10u);

    const auto resp =
        as<CmdStartStoryResp>(client.call(start("story_main/story_main_01/story_main_01_02", 10)));
    ASSERT_TRUE(resp && resp->sceneList && resp->keyList);
    ASSERT_EQ(resp->sceneList->size(), 1u);
    EXPECT_EQ(resp->sceneList->front()->scenarioId, "story_main/story_main_01/story_main_01_01");
    ASSERT_EQ(resp->keyList->size(), 1u);
    EXPECT_EQ(resp->keyList->front()->keyItemId, 40);
    EXPECT_EQ(resp->keyList->front()->num, 3);
    EXPECT_EQ(staminaOf(client), 6u);

    const auto prologue =
        as<CmdStartStoryResp>(client.call(start("story_main/story_main_00/story_main_00", 6)));
    ASSERT_TRUE(prologue && prologue->sceneList);
    EXPECT_TRUE(prologue->sceneList->empty());
    EXPECT_EQ(staminaOf(client), 6u) << "a free story costs nothing";
}

TEST_F(ShellHandlersTest, EndOfTutorialsAndCharacterDetailOfOwnCharactersOnly)
{
    startServer();
    DevClient client(server->port(), uiid(0x0f), server->key());
    EXPECT_TRUE(as<CmdEndTutorialResp>(client.call(CmdEndTutorial{})));
    EXPECT_EQ(server->players().setting("tutorials_done:1"), "1");

    CmdGetCharacterDetail own;
    own.characterId = 2;
    const auto detail = as<CmdGetCharacterDetailResp>(client.call(own));
    ASSERT_TRUE(detail && detail->info);
    EXPECT_EQ(detail->info->charaterId, 2u);
    EXPECT_EQ(detail->info->level, 3u);
    CmdGetCharacterDetail other;
    other.characterId = 5;
    EXPECT_TRUE(as<CmdErrorOnServer>(client.call(other)));
}

} // namespace
} // namespace vesk::devserver
