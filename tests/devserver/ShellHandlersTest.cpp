/*
 * Runs a server with one seeded player and sends it the marquee, tutorial and character detail
 * requests. Each test starts the server first and then connects a client whose id matches the
 * seeded player. Replies are cast to the expected class, so a refusal shows up as null.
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

const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Reader", "stamina": 10, "maxStamina": 20,
   "characters": [{"characterId": 2, "name": "Renji", "level": 3}]}]})";

const std::string GAME_DATA = R"({
  "marqueeListMap": {"18": ["一行目", "二行目"], "23": []}})";

// The bytes spell the seeded id 0123abcd-0000-4000-8000-0000000000 plus the last byte, so 0x0f is
// Reader.
native::ws::Uiid uiid(std::uint8_t last)
{
    return {0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
}

template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Message>& m)
{
    return std::dynamic_pointer_cast<T>(m);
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
    // Key "23" has an empty list in the game data and still counts as an entry.
    ASSERT_EQ(resp->marqueeListMap->size(), 2u);
    EXPECT_EQ(resp->marqueeListMap->at(0).first, "18");
    EXPECT_EQ(resp->marqueeListMap->at(0).second, (std::vector<std::string>{"一行目", "二行目"}));
}

TEST_F(ShellHandlersTest, EndOfTutorialsAndCharacterDetailOfOwnCharactersOnly)
{
    startServer();
    DevClient client(server->port(), uiid(0x0f), server->key());
    EXPECT_TRUE(as<CmdEndTutorialResp>(client.call(CmdEndTutorial{})));
    // The setting's key ends in the player's id, 1 for the only seeded player.
    EXPECT_EQ(server->players().setting("tutorials_done:1"), "1");

    CmdGetCharacterDetail own;
    own.characterId = 2;
    const auto detail = as<CmdGetCharacterDetailResp>(client.call(own));
    ASSERT_TRUE(detail && detail->info);
    EXPECT_EQ(detail->info->charaterId, 2u);
    EXPECT_EQ(detail->info->level, 3u);
    CmdGetCharacterDetail other;
    other.characterId = 5;
    // She owns character 2 only, so 5 is refused rather than answered with empty details.
    EXPECT_TRUE(as<CmdErrorOnServer>(client.call(other)));
}

} // namespace
} // namespace vesk::devserver
