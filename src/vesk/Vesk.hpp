#pragma once
// The hub of the running game: the one command channel and configuration, the server events, the
// model services, the player's records of this run, the tutorial flags and the records kept in the
// platform key-value store between runs. It is never instantiated; start-up wires it with install()
// and initialize(); reset() clears it.

#include "vesk/external/LogSink.hpp"
#include "vesk/model/data/FormationChar.hpp"
#include "vesk/model/data/LoginData.hpp"
#include "vesk/model/data/Profile.hpp"
#include "vesk/model/data/Setting.hpp"
#include "vesk/model/data/UserStatus.hpp"
#include "vesk/net/ConfigCache.hpp"

#include <nlohmann/json.hpp>

#include <any>
#include <concepts>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vesk::engine {
class FrameLoop;
} // namespace vesk::engine
namespace vesk::external {
class NativeUtil;
} // namespace vesk::external
namespace vesk::platform {
class PlatformUtil;
} // namespace vesk::platform
namespace vesk::net {
class ClientConfig;
class IHubState;
class ServerEvent;
class WsClient;
} // namespace vesk::net
namespace vesk::model {
class ItemService;
class LibraryService;
class StoryService;
} // namespace vesk::model

namespace vesk {

class Vesk {
public:
    Vesk() = delete;

    static constexpr const char* SETTING_NAME = "setting";
    static constexpr const char* LOGIN_DATA_NAME = "loginData";
    static constexpr const char* CONFIG_CACHE_NAME = "configCache";
    static constexpr const char* TUTORIAL_FLAGS_NAME = "tutorialFlags";

    // What the hub is built over; all references must outlive the hub (until reset).
    struct Services {
        external::NativeUtil* bridge = nullptr;
        platform::PlatformUtil* platform = nullptr;
        engine::FrameLoop* loop = nullptr;
        // Holds the file "ConfigUrl" with the configuration URL template.
        std::filesystem::path packageDirectory;
        // Holds "license/key".
        std::filesystem::path applicationDirectory;
        // The configuration's OS letter; the device facts' letter when not given.
        std::optional<std::string> osLetter;
        // Negative: the channel's default.
        double stallTimeoutSeconds = -1;
        // Milliseconds since the Unix epoch; the system clock when not given.
        std::function<double()> wallClockMilliseconds;
        external::LogSink log = external::stderrLogSink();
    };

    // Wires the hub and makes the client configuration. Throws IllegalOperationError when the hub
    // is already installed.
    static void install(Services services);
    [[nodiscard]] static bool isInstalled();
    // Makes the server events and the command channel with the model services, and registers the
    // default handlers of the replies 50101 and 50001. Once; throws IllegalOperationError before
    // install.
    static void initialize();
    // Forgets everything, the installed services included, as at process start: between tests,
    // and at the end of the process before the native bridges go.
    static void reset();

    // The channel, the configuration and the services; IllegalOperationError before initialize
    // (clientConfig: before install).
    [[nodiscard]] static net::WsClient& wsClient();
    [[nodiscard]] static net::ClientConfig& clientConfig();
    [[nodiscard]] static net::ServerEvent& serverEvent();
    [[nodiscard]] static model::StoryService& storyService();
    [[nodiscard]] static model::LibraryService& libraryService();
    [[nodiscard]] static model::ItemService& itemService();
    // What the channel and the configuration need of the hub.
    [[nodiscard]] static net::IHubState& state();

    // Diagnostic values; the story player keeps its loading time under "advLoading".
    static std::map<std::string, std::any> debugContext;

    // Run state, in memory only.
    static std::shared_ptr<model::Profile> currentUser;
    static std::shared_ptr<model::UserStatus> currentStatus;
    static bool isInitialDataLoaded;
    static bool isLoginBonusReceived;
    static int leaderCharId;

    // The cached characters as a new list over the same records, or none.
    [[nodiscard]] static std::optional<model::FormationChar::List> charFormation();
    static void setCharFormation(const std::optional<model::FormationChar::List>& formation);
    // Calls back with the cached record of the character itself, else with one built from an
    // 81100 request (never cached). An error reply or a failed send calls nothing.
    static void getCharacterDetail(std::uint32_t charId,
                                   std::function<void(std::shared_ptr<model::FormationChar>)> callback);

    // Restored from "setting" on first use; the setter does not save.
    [[nodiscard]] static const std::shared_ptr<model::Setting>& setting();
    static void setSetting(std::shared_ptr<model::Setting> setting);
    static void saveSetting();

    // Null until written in this run; the store is never read.
    [[nodiscard]] static const std::shared_ptr<model::LoginData>& loginData();
    // Keeps the record and writes it at once (none deletes the key).
    static void setLoginData(std::shared_ptr<model::LoginData> loginData);

    // Restored from "configCache" on first use.
    [[nodiscard]] static const net::ConfigCache& configCache();
    // Keeps the cache and writes it at once.
    static void setConfigCache(net::ConfigCache cache);

    [[nodiscard]] static bool isTutorialCompleted(const std::string& key);
    // Sets the flag. With 8 or more flags it sends 50210 without waiting and saves the flags when
    // 50211 arrives; with fewer it saves them at once.
    static void completeTutorial(const std::string& key);

    // The build's version, "1.2.3".
    [[nodiscard]] static std::string appVersion();

    // {"tutorialFlags": ..., "setting": ...} of what is stored, each member only when its key is.
    [[nodiscard]] static std::string transferableDefaults();
    // Installs transferred data. An empty text only drops the records in memory. Otherwise the
    // text must be a JSON object whose "loginData", "tutorialFlags" and "setting", where present,
    // are objects; any other text throws ArgumentError and changes nothing. A valid text clears
    // the whole store and writes back those of the three it carries. The setting is then read again.
    static void setTransferableDefaults(const std::string& text);

    // Writes the record under the key: its stringify() text when it has one, else its toJSON().
    template <class Record>
    static void saveToDefaults(const std::string& key, const Record& record)
    {
        if constexpr (requires {
                          {
                              record.stringify()
                              } -> std::convertible_to<std::string>;
                      }) {
            writeDefaults(key, record.stringify());
        } else {
            writeDefaults(key, record.toJSON());
        }
    }
    static void saveDicToDefaults(const std::string& key, const nlohmann::json& dic);

private:
    static void writeDefaults(const std::string& key, std::optional<std::string> text);
};

} // namespace vesk
