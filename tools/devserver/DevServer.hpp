#pragma once
// The whole devserver: its database, key, game service, configuration files and admin, on one
// loopback listener. Tests start it in-process on a free port.

#include "devserver/db/Database.hpp"
#include "devserver/game/BannerBoard.hpp"
#include "devserver/game/CharacterData.hpp"
#include "devserver/game/FriendStore.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/HomeStore.hpp"
#include "devserver/game/ModelStore.hpp"
#include "devserver/game/PartyStore.hpp"
#include "devserver/game/QuestStore.hpp"
#include "devserver/game/PlayerStore.hpp"
#include "devserver/game/StoryStore.hpp"
#include "devserver/game/TransferCodeStore.hpp"
#include "devserver/http/ConfigService.hpp"
#include "devserver/net/Server.hpp"

#include <memory>
#include <optional>
#include <string>

namespace vesk::devserver {

struct DevServerOptions {
    std::uint16_t port = 0;
    std::string dbPath = ":memory:";
    // Hexadecimal server key; without one the stored key is used, or a new one is made and stored.
    std::optional<std::string> keyHex;
    // Text of a players seed file.
    std::optional<std::string> seedJson;
    // Text of the game data seed file (items, stills, scenarios).
    std::optional<std::string> gameDataJson;
    // Text of the client configuration template.
    std::string configXml =
        "<config><app version=\"1.0.0\" href=\"\"/><respack><base/><versions/></respack></config>";
    std::string wsPath = "/game";
    // The content tool's pack directory (NNNNNN.pack, NNNNNN.diff); none serves no packs.
    std::optional<std::string> respackDir;
    ConfigSwitches configSwitches;
    bool admin = false;
    ServerLimits limits;
};

class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;
    ~DevServer();

    [[nodiscard]] std::uint16_t port() const { return server_->port(); }
    [[nodiscard]] const std::vector<std::uint8_t>& key() const { return key_; }
    // Runs on a thread of its own (tests), or on the calling thread until stopped.
    void start() { server_->start(); }
    void run() { server_->run(); }
    void stop() { server_->stop(); }

    [[nodiscard]] Server& server() { return *server_; }
    [[nodiscard]] GameService& game() { return *game_; }
    [[nodiscard]] ConfigService& config() { return *config_; }
    // Only with a respack directory.
    [[nodiscard]] PackService& packs() { return *packs_; }
    [[nodiscard]] PlayerStore& players() { return *players_; }
    [[nodiscard]] PartyStore& party() { return *party_; }
    [[nodiscard]] QuestStore& quests() { return *quests_; }
    [[nodiscard]] ModelStore& model() { return *model_; }
    [[nodiscard]] StoryStore& stories() { return *stories_; }
    [[nodiscard]] HomeStore& home() { return *home_; }

private:
    [[nodiscard]] HttpResponse http(const HttpRequest& request);
    [[nodiscard]] HttpResponse admin(const HttpRequest& request);

    DevServerOptions options_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<PlayerStore> players_;
    std::unique_ptr<TransferCodeStore> codes_;
    std::unique_ptr<GameService> game_;
    std::unique_ptr<ModelStore> model_;
    std::unique_ptr<StoryStore> stories_;
    GameData gameData_;
    std::unique_ptr<BannerBoard> banners_;
    std::unique_ptr<PartyStore> party_;
    std::unique_ptr<QuestStore> quests_;
    std::unique_ptr<FriendStore> friends_;
    std::unique_ptr<HomeStore> home_;
    CharacterData characters_;
    std::vector<std::uint8_t> key_;
    std::unique_ptr<ConfigService> config_;
    std::unique_ptr<PackService> packs_;
    std::unique_ptr<Server> server_;
};

} // namespace vesk::devserver
