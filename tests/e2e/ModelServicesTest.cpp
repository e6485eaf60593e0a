/*
 * Runs the item, library and story model services against a devserver started in the same process
 * and seeded with one player. A DevClient connects under that player's device id, and a
 * DevClientChannel wraps it for the services, which send requests through the channel and answer
 * through callbacks. The tests record those callbacks and compare them with the local model and
 * with what the server itself reports. The server has to be started before the client is built,
 * because the client takes its port from it. The channel counts refusals in networkErrors, and
 * failSends makes its sends fail.
 */
#include "devserver/DevServer.hpp"
#include "e2e/DevClientChannel.hpp"
#include "support/TempDirectory.hpp"
#include "vesk/model/ItemService.hpp"
#include "vesk/model/LibraryService.hpp"
#include "vesk/model/StoryService.hpp"

#include "engine/app/Error.hpp"
#include "engine/display/EventDispatcher.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk::e2e {
namespace {

using devserver::test::DevClient;

// The expectations below are worked out from these numbers: stamina 10 of 60, 20 jewels, a single
// item 32, two owned stills and one scenario already read.
const std::string SEED = R"({"players": [
  {"uiid": "0123abcd-0000-4000-8000-00000000000f", "name": "Alpha", "jewels": 20, "stamina": 10,
   "maxStamina": 60, "items": {"32": 1}, "stills": [101, 130],
   "reads": ["story_main/story_main_01/story_main_01_01"]}]})";

// The seeded uiid as raw bytes. It has to match the text in SEED byte for byte, or the server
// would not find the player: "4000" is 0x40, 0 and the final "0f" is the last byte.
const native::ws::Uiid DEVICE{0x01, 0x23, 0xAB, 0xCD, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, 0x0f};

// A file that cannot be opened yields an empty string, not an error here.
std::string gameData()
{
    std::ifstream in(std::string(VESK_SOURCE_DIR) + "/content/devserver/game_data.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

devserver::DevServerOptions options(const std::string& db)
{
    devserver::DevServerOptions o;
    o.dbPath = db;
    o.seedJson = SEED;
    o.gameDataJson = gameData();
    o.keyHex = "0aff10";
    o.admin = true;
    return o;
}

// Gives nullptr both for a reply of another type and for one without a status, so callers assert
// on the result before they read it.
std::shared_ptr<model::UserStatus> fetchStatus(DevClient& client)
{
    const auto resp =
        std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(client.call(data::CmdGetUserStatus{}));
    return resp && resp->userStatus ? model::UserStatus::fromCmddUserStatus(*resp->userStatus) : nullptr;
}

// 999 stands for a missing reply or an empty list, which keeps a failed query apart from a true
// count of 0.
std::uint32_t owned(DevClient& client, std::uint32_t itemId)
{
    data::CmdGetSpecifiedItems request;
    request.itemIds = std::vector{itemId};
    const auto resp = std::dynamic_pointer_cast<data::CmdGetSpecifiedItemsResp>(client.call(request));
    return resp && resp->recoveryItemList && !resp->recoveryItemList->empty()
               ? resp->recoveryItemList->front()->num
               : 999;
}

class ModelServicesTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir.path()); }
    [[nodiscard]] std::string db() const { return (dir.path() / "state.db").string(); }

    vesk::testing::TempDirectory dir;
};

struct Recovery {
    std::vector<std::optional<std::string>> messages;
    std::string error;
    bool sent = false;
};

// When the service throws, the assignment to sent is skipped and it stays false, while messages
// delivered before the throw are kept.
Recovery recover(model::ItemService& service, std::uint32_t itemId)
{
    Recovery r;
    try {
        r.sent = service.useHealingItem(itemId, [&](const auto& m) { r.messages.push_back(m); });
    } catch (const engine::Error& e) {
        r.error = e.what();
    }
    return r;
}

TEST_F(ModelServicesTest, StaminaRecoveryByItemAndJewelsAgainstTheDevserver)
{
    {
        // The inner scope destroys this server at its closing brace, so that a second one can open
        // the same database file afterwards.
        devserver::DevServer server(options(db()));
        server.start();
        DevClient client(server.port(), DEVICE, server.key());
        DevClientChannel channel(client);
        engine::EventDispatcher serverEvent;
        int announced = 0;
        const auto listener = serverEvent.addEventListener(model::ItemService::USER_STATUS_UPDATED,
                                                           [&](auto&) { ++announced; });
        auto status = fetchStatus(client);
        ASSERT_TRUE(status);
        ASSERT_EQ(status->stamina, 10);
        // The service gets the test's own status object through the callback, so its changes show
        // up in status directly.
        model::ItemService service(
            channel, [&] { return status; }, serverEvent);

        auto r = recover(service, 32);
        EXPECT_TRUE(r.sent);
        EXPECT_EQ(r.messages, std::vector<std::optional<std::string>>{"行動力を回復しました。"});
        // The item gives 30 stamina, 10 + 30 = 40, which stays below the maximum of 60.
        EXPECT_EQ(status->stamina, 40);
        EXPECT_EQ(announced, 1);
        EXPECT_EQ(owned(client, 32), 0u);

        r = recover(service, 32);
        EXPECT_TRUE(r.sent && r.error.empty());
        EXPECT_EQ(r.messages, std::vector<std::optional<std::string>>{std::nullopt})
            << "the server's refusal ends the request";
        EXPECT_EQ(channel.networkErrors, 1) << "an item the player lacks is refused";

        // The local copy now claims 999 jewels while the server holds 20. The callback ends with
        // no message before the mismatch is thrown.
        status->jewels = 999;
        r = recover(service, 1);
        EXPECT_EQ(r.messages, std::vector<std::optional<std::string>>{std::nullopt});
        EXPECT_EQ(r.error, "CmdErrorStatusMismatch");
        EXPECT_EQ(channel.networkErrors, 2);

        // With both sides at 20 again the jewels are accepted: stamina fills to 60 and 20 - 5 = 15
        // jewels remain.
        status->jewels = 20;
        r = recover(service, 1);
        EXPECT_EQ(r.messages, std::vector<std::optional<std::string>>{"行動力を回復しました。"});
        EXPECT_EQ(std::tie(status->stamina, status->jewels, status->timeToRecover),
                  std::make_tuple(60, 15, 0.0));

        r = recover(service, 1);
        EXPECT_EQ(r.messages, std::vector<std::optional<std::string>>{
                                  "行動力はすでに回復済みのため、\nジュエル消費は行われませんでした。"});
        EXPECT_EQ(status->jewels, 15);

        channel.failSends = true;
        r = recover(service, 33);
        EXPECT_FALSE(r.sent);
        EXPECT_TRUE(r.messages.empty());
    }
    // The same seed is passed again with stamina 10 and 20 jewels, yet the stored 60 and 15 must
    // come back: saved state wins over the seed.
    devserver::DevServer again(options(db()));
    again.start();
    DevClient client(again.port(), DEVICE, again.key());
    const auto status = fetchStatus(client);
    ASSERT_TRUE(status);
    EXPECT_EQ(std::tie(status->stamina, status->jewels), std::make_tuple(60, 15));
    EXPECT_EQ(owned(client, 32), 0u);
}

TEST_F(ModelServicesTest, StillAndScenarioListsFromTheDevserver)
{
    devserver::DevServer server(options(db()));
    server.start();
    DevClient client(server.port(), DEVICE, server.key());
    DevClientChannel channel(client);
    model::LibraryService library(channel);
    model::StoryService stories(channel);

    std::vector<std::pair<model::LibraryService::StillList, std::uint32_t>> lists;
    // The lists are copied out of the callback. The size check right after the three calls relies
    // on the callbacks running within them.
    const auto keep = [&](const auto& stills, std::uint32_t num) { lists.emplace_back(stills, num); };
    library.getStoryStills(1, keep);
    library.getCharStills(model::CharSelectorItem(2, 3, false), keep);
    library.getClothesStills(keep);
    ASSERT_EQ(lists.size(), 3u);

    const auto& [chapter, ownedInChapter] = lists[0];
    ASSERT_EQ(chapter.size(), 2u);
    EXPECT_EQ(ownedInChapter, 0u);
    EXPECT_EQ(std::tie(chapter[0]->categoryId, chapter[0]->storyId), std::make_tuple(1, 1));
    EXPECT_EQ(chapter[0]->thumbnailPath, "common/still/still_main_01_1.rqz");
    EXPECT_FALSE(chapter[0]->isOpenable());
    EXPECT_EQ(chapter[0]->getFullPath(0), std::nullopt);

    const auto& [special, ownedSpecial] = lists[1];
    ASSERT_EQ(special.size(), 1u);
    EXPECT_EQ(std::tie(special[0]->categoryId, special[0]->storyId), std::make_tuple(2, 3));

    const auto& [costumes, ownedCostumes] = lists[2];
    ASSERT_FALSE(costumes.empty());
    for (const auto& still : costumes) {
        EXPECT_EQ(std::tie(still->categoryId, still->storyId), std::make_tuple(3, -1));
    }

    lists.clear();
    library.getStoryStills(0, keep);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].second, 1u);
    EXPECT_TRUE(lists[0].first.front()->isOpenable());
    // An unknown chapter still calls back, with an empty list.
    library.getStoryStills(77, keep);
    EXPECT_TRUE(lists.back().first.empty());

    std::vector<std::string> ids;
    std::vector<bool> fresh;
    stories.getMainScenarios(1, [&](const auto& list) {
        for (const auto& item : list) {
            ids.push_back(item->id);
            fresh.push_back(item->isNew());
        }
    });
    EXPECT_EQ(ids, (std::vector<std::string>{"story_main/story_main_01/story_main_01_01",
                                             "story_main/story_main_01/story_main_01_02",
                                             "story_main/story_main_01/story_main_01_03"}));
    // The seed's reads names the first scenario, so that one alone is not new.
    EXPECT_EQ(fresh, (std::vector<bool>{false, true, true}));

    int calls = 0;
    // Unlike a refused healing item, which calls back with no message, a refused still list does
    // not call back at all.
    EXPECT_EQ(devserver::test::httpGet(server.port(), "/_admin/fault?cmd=130200&reply=990101&count=1").status,
              200);
    library.getStoryStills(1, [&](const auto&, std::uint32_t) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(channel.networkErrors, 1);
}

} // namespace
} // namespace vesk::e2e
