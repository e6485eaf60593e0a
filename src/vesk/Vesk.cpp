/*
 * Keeps the state of the hub in three file-local objects: the wiring of the installed services,
 * the records of this run, and an adapter through which the network layer writes back into the
 * hub. install() stores the services and builds the configuration; initialize() then builds the
 * server events, the client, the channel and the model services on it, each from the ones before.
 * The setting, the configuration cache and the tutorial flags are read from the store on first use
 * and served from memory afterwards, so code that rewrites the store must also drop the copies in
 * memory.
 */
#include "vesk/Vesk.hpp"

#include "vesk/BuildSettings.hpp"
#include "vesk/Constants.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/external/NativeUtil.hpp"
#include "vesk/model/ItemService.hpp"
#include "vesk/model/LibraryService.hpp"
#include "vesk/model/StoryService.hpp"
#include "vesk/model/WsCommandChannel.hpp"
#include "vesk/net/ClientConfig.hpp"
#include "vesk/net/IHubState.hpp"
#include "vesk/net/ServerEvent.hpp"
#include "vesk/net/WsClient.hpp"
#include "vesk/platform/PlatformUtil.hpp"

#include "engine/app/ArgumentError.hpp"
#include "engine/app/FrameLoop.hpp"
#include "engine/app/IllegalOperationError.hpp"

#include <chrono>
#include <cmath>

namespace vesk {
namespace {

using nlohmann::json;

// Holds no data of its own: the overrides forward to the static members of Vesk, so the one
// instance can be bound by reference at any stage and stays valid across reset().
class HubState final : public net::IHubState {
public:
    void storeLoginData(double playerId, const std::string& name, double nowMilliseconds) override
    {
        // The time arrives with a fraction but is stored in whole milliseconds, rounded to the
        // nearest: 1500.5 becomes 1501.
        const auto millis = std::chrono::milliseconds(std::llround(nowMilliseconds));
        Vesk::setLoginData(
            std::make_shared<model::LoginData>(playerId, name, model::LoginData::Time(millis)));
    }
    void replaceProfile(const data::CmdGetPlayerInfoResp& reply) override
    {
        // Swaps the pointer and leaves the former profile untouched; whoever copied the earlier
        // pointer keeps the earlier object.
        Vesk::currentUser = model::Profile::fromCmdGetPlayerInfoResp(reply);
    }
    void replaceStatus(const data::CmddUserStatus& status) override
    {
        Vesk::currentStatus = model::UserStatus::fromCmddUserStatus(status);
    }
    void replaceFormation(const data::CmdGetCharacterListResp& reply) override
    {
        // Replaces the whole list, in memory only; getCharacterDetail() searches it from then on.
        Vesk::setCharFormation(model::FormationChar::fromCharacterDispList(reply.characterList));
    }
    [[nodiscard]] const net::ConfigCache& configCache() const override { return Vesk::configCache(); }
    void setConfigCache(net::ConfigCache cache) override { Vesk::setConfigCache(std::move(cache)); }
    [[nodiscard]] std::string appVersion() const override { return Vesk::appVersion(); }
};

// The wiring of one installation; destroyed in reverse order, the channel before what it holds.
struct Wiring {
    // Declared first and so destroyed last, since the members below are built from its pointers.
    Vesk::Services services;
    std::unique_ptr<net::ClientConfig> config;
    // Must stay above the client, whose context and default handlers refer to it.
    std::unique_ptr<net::ServerEvent> serverEvent;
    // Null between install() and initialize(); this is how the two stages are told apart.
    std::unique_ptr<net::WsClient> client;
    std::unique_ptr<model::WsCommandChannel> channel;
    std::unique_ptr<model::StoryService> story;
    std::unique_ptr<model::LibraryService> library;
    std::unique_ptr<model::ItemService> item;
};

// The records restored lazily from the store, and the cache of this run.
struct Records {
    // Null means not read yet, and setting() then asks the store.
    std::shared_ptr<model::Setting> setting;
    std::shared_ptr<model::LoginData> loginData;
    // Not among the records dropped by a transfer, so a loaded copy stays in use after the store
    // has been cleared.
    std::optional<net::ConfigCache> configCache;
    // One member for each completed tutorial; only the presence of the key counts.
    std::optional<json> tutorialFlags;
    std::optional<model::FormationChar::List> formation;
};

HubState hubState;
std::unique_ptr<Wiring> wiring;
Records records;

// Usable at any stage: without wiring, or with an empty log function installed, the line goes to
// stderr.
void log(const std::string& line)
{
    if (wiring && wiring->services.log) {
        wiring->services.log(line);
    } else {
        external::stderrLogSink()(line);
    }
}

// install() refuses a null platform, so the fallback is taken only while nothing is wired; the
// record functions therefore do not require install().
platform::PlatformUtil& store()
{
    if (wiring && wiring->services.platform != nullptr) {
        return *wiring->services.platform;
    }
    return platform::PlatformUtil::inst();
}

// Gate for the accessors of what initialize() makes. It tests the client and not just the wiring,
// so a hub that is installed but not initialized is refused too.
Wiring& initialized()
{
    if (!wiring || !wiring->client) {
        throw engine::IllegalOperationError("Vesk is not initialized");
    }
    return *wiring;
}

// The stored JSON object of the key; none when nothing is stored or the text is no JSON object.
std::optional<json> readObject(const char* key)
{
    const auto text = store().getDefaults(key);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which is no object; broken text
    // and valid JSON of another kind, such as [1], thus take the same path.
    json value = json::parse(*text, nullptr, false);
    if (!value.is_object()) {
        log(std::string("Vesk: the stored \"") + key + "\" is not a JSON object; taken as absent");
        return std::nullopt;
    }
    return value;
}

// Returns the cached object itself so that completeTutorial() can edit it in place. The reference
// ends when the cache is dropped by a transfer or by reset().
json& tutorialFlags()
{
    if (!records.tutorialFlags) {
        records.tutorialFlags = readObject(Vesk::TUTORIAL_FLAGS_NAME).value_or(json::object());
    }
    return *records.tutorialFlags;
}

void saveTutorialFlags()
{
    Vesk::saveDicToDefaults(Vesk::TUTORIAL_FLAGS_NAME, tutorialFlags());
}

// A transfer text must be an object whose three record members, where present, are objects.
bool isValidTransfer(const json& data)
{
    if (!data.is_object()) {
        return false;
    }
    for (const char* key : {Vesk::LOGIN_DATA_NAME, Vesk::TUTORIAL_FLAGS_NAME, Vesk::SETTING_NAME}) {
        // An absent member passes but a null one does not: {} is valid, {"setting": null} is
        // refused.
        if (const auto found = data.find(key); found != data.end() && !found->is_object()) {
            return false;
        }
    }
    return true;
}

// Resets the login record directly, because setLoginData() with null would also write to the
// store.
void dropTransferableRecords()
{
    records.loginData.reset();
    records.setting.reset();
    records.tutorialFlags.reset();
}

} // namespace

// reset() puts these six back to the values given here, so a changed start value must be changed
// there as well.
std::map<std::string, std::any> Vesk::debugContext;
std::shared_ptr<model::Profile> Vesk::currentUser;
std::shared_ptr<model::UserStatus> Vesk::currentStatus;
bool Vesk::isInitialDataLoaded = false;
bool Vesk::isLoginBonusReceived = false;
int Vesk::leaderCharId = -1;

void Vesk::install(Services services)
{
    if (wiring) {
        throw engine::IllegalOperationError("Vesk is already installed");
    }
    // Checked before anything is built, so a refused call leaves the hub uninstalled and can be
    // repeated.
    if (services.bridge == nullptr || services.platform == nullptr || services.loop == nullptr) {
        throw engine::ArgumentError("Vesk needs the native bridge, the platform bridge and the frame loop");
    }
    // Built aside and published last: if making the configuration throws, wiring stays null and
    // isInstalled() stays false.
    auto made = std::make_unique<Wiring>();
    made->services = std::move(services);
    const Services& s = made->services;
    made->config = std::make_unique<net::ClientConfig>(net::ClientConfig::Context{
        *s.bridge, *s.platform, hubState, s.packageDirectory, s.applicationDirectory, s.osLetter, s.log});
    wiring = std::move(made);
}

bool Vesk::isInstalled()
{
    return wiring != nullptr;
}

void Vesk::initialize()
{
    if (!wiring) {
        throw engine::IllegalOperationError("Vesk is not installed");
    }
    // A repeated call returns quietly, unlike a second install(), and leaves the references
    // already handed out valid.
    if (wiring->client) {
        return;
    }
    Wiring& w = *wiring;
    const Services& s = w.services;
    w.serverEvent = std::make_unique<net::ServerEvent>(hubState);
    // Only a negative stall timeout is replaced by the default; 0 is passed on as 0.
    w.client = std::make_unique<net::WsClient>(net::WsClient::Context{
        *s.bridge, *w.config, hubState, *w.serverEvent, *s.loop,
        s.stallTimeoutSeconds < 0 ? net::WsClient::STALL_TIMEOUT_SECONDS : s.stallTimeoutSeconds,
        s.wallClockMilliseconds, s.log});
    w.channel = std::make_unique<model::WsCommandChannel>(*w.client);
    w.story = std::make_unique<model::StoryService>(*w.channel);
    w.library = std::make_unique<model::LibraryService>(*w.channel);
    // The status goes in as a function because replaceStatus() swaps the pointer; a copy taken
    // here would go stale.
    w.item = std::make_unique<model::ItemService>(
        *w.channel, [] { return currentStatus; }, *w.serverEvent);

    net::ServerEvent& events = *w.serverEvent;
    // A reply of another type becomes a null pointer in the cast and is passed on as null.
    w.client->addCommandHandler(data::CmdGetUserStatusResp::CMD, [&events](const auto& reply) {
        events.onCmdGetUserStatusResp(std::dynamic_pointer_cast<data::CmdGetUserStatusResp>(reply));
    });
    w.client->addCommandHandler(data::CmdGetPlayerInfoResp::CMD, [&events](const auto& reply) {
        events.onCmdGetPlayerInfoResp(std::dynamic_pointer_cast<data::CmdGetPlayerInfoResp>(reply));
    });
}

void Vesk::reset()
{
    // The pointer is null before the destructors run, so code they call finds the hub uninstalled,
    // while the records still exist. The store itself is not touched.
    wiring.reset();
    records = Records{};
    debugContext.clear();
    currentUser.reset();
    currentStatus.reset();
    isInitialDataLoaded = false;
    isLoginBonusReceived = false;
    leaderCharId = -1;
}

net::WsClient& Vesk::wsClient()
{
    return *initialized().client;
}

net::ClientConfig& Vesk::clientConfig()
{
    // Asks only for the wiring, since install() already makes the configuration.
    if (!wiring) {
        throw engine::IllegalOperationError("Vesk is not installed");
    }
    return *wiring->config;
}

net::ServerEvent& Vesk::serverEvent()
{
    return *initialized().serverEvent;
}

model::StoryService& Vesk::storyService()
{
    return *initialized().story;
}

model::LibraryService& Vesk::libraryService()
{
    return *initialized().library;
}

model::ItemService& Vesk::itemService()
{
    return *initialized().item;
}

net::IHubState& Vesk::state()
{
    return hubState;
}

std::optional<model::FormationChar::List> Vesk::charFormation()
{
    return records.formation;
}

void Vesk::setCharFormation(const std::optional<model::FormationChar::List>& formation)
{
    records.formation = formation;
}

void Vesk::getCharacterDetail(std::uint32_t charId,
                              std::function<void(std::shared_ptr<model::FormationChar>)> callback)
{
    // A cached record is delivered before this function returns, a requested one only when the
    // reply arrives; callers must cope with both orders.
    if (records.formation) {
        for (const auto& entry : *records.formation) {
            if (entry && entry->charId == charId) {
                callback(entry);
                return;
            }
        }
    }
    data::CmdGetCharacterDetail cmd;
    cmd.characterId = charId;
    wsClient().sendCommand(cmd, data::CmdGetCharacterDetail::CMD,
                           [callback = std::move(callback)](const std::shared_ptr<data::Message>& reply) {
                               const auto resp =
                                   std::dynamic_pointer_cast<data::CmdGetCharacterDetailResp>(reply);
                               // Covers a reply of another type as well as a detail reply without
                               // a record; both end in the network error event and the callback is
                               // dropped.
                               if (!resp || !resp->info) {
                                   wsClient().fireNetworkErrorEvent(reply);
                                   return;
                               }
                               callback(model::FormationChar::fromCharacterDisp(*resp->info));
                           });
}

const std::shared_ptr<model::Setting>& Vesk::setting()
{
    if (!records.setting) {
        records.setting = model::Setting::parseFromJSON(store().getDefaults(SETTING_NAME));
    }
    // This refers to the cache slot, so it follows a later setSetting(); copy the pointer to hold
    // on to one record.
    return records.setting;
}

void Vesk::setSetting(std::shared_ptr<model::Setting> setting)
{
    // Storing null makes the next setting() read the store again.
    records.setting = std::move(setting);
}

void Vesk::saveSetting()
{
    // Goes through setting(), so a save before first use restores the stored record instead of
    // dereferencing null.
    saveToDefaults(SETTING_NAME, *setting());
}

const std::shared_ptr<model::LoginData>& Vesk::loginData()
{
    return records.loginData;
}

void Vesk::setLoginData(std::shared_ptr<model::LoginData> loginData)
{
    records.loginData = std::move(loginData);
    if (records.loginData) {
        saveToDefaults(LOGIN_DATA_NAME, *records.loginData);
    } else {
        writeDefaults(LOGIN_DATA_NAME, std::nullopt);
    }
}

const net::ConfigCache& Vesk::configCache()
{
    // The optional separates "not read yet" from "read, nothing found", so the store is asked once
    // even when it has no record.
    if (!records.configCache) {
        const auto text = store().getDefaults(CONFIG_CACHE_NAME);
        records.configCache = net::ConfigCache::parseFromJSON(text.value_or(""));
    }
    return *records.configCache;
}

void Vesk::setConfigCache(net::ConfigCache cache)
{
    records.configCache = std::move(cache);
    saveToDefaults(CONFIG_CACHE_NAME, *records.configCache);
}

bool Vesk::isTutorialCompleted(const std::string& key)
{
    return tutorialFlags().contains(key);
}

void Vesk::completeTutorial(const std::string& key)
{
    json& flags = tutorialFlags();
    flags[key] = true;
    // Counts distinct keys. With a limit of 8 the seventh flag is saved here and the eighth goes
    // on to the request; setting a flag again does not raise the count, but at the limit each
    // further call sends again.
    if (static_cast<int>(flags.size()) < Constants::NUM_TUTORIALS) {
        saveTutorialFlags();
        return;
    }
    wsClient().sendCommand(
        data::CmdEndTutorial{}, data::CmdEndTutorial::CMD,
        [](const std::shared_ptr<data::Message>& reply) {
            // Until this reply comes the newest flag exists in memory only. What is then saved is
            // the whole set as it stands at that moment.
            if (std::dynamic_pointer_cast<data::CmdEndTutorialResp>(reply)) {
                saveTutorialFlags();
            }
        },
        false, true);
}

std::string Vesk::appVersion()
{
    return std::string(build::APP_VERSION);
}

std::string Vesk::transferableDefaults()
{
    json data = json::object();
    // Read from the store, not from memory, so a setting changed without saveSetting() is not
    // included. The login record is left out.
    if (auto flags = readObject(TUTORIAL_FLAGS_NAME)) {
        data[TUTORIAL_FLAGS_NAME] = std::move(*flags);
    }
    if (auto stored = readObject(SETTING_NAME)) {
        data[SETTING_NAME] = std::move(*stored);
    }
    return data.dump();
}

void Vesk::setTransferableDefaults(const std::string& text)
{
    if (text.empty()) {
        dropTransferableRecords();
        (void)setting();
        return;
    }
    const json data = json::parse(text, nullptr, false);
    // Checked before the first change, so a refused text leaves both memory and store as they
    // were; text that does not parse is refused here too.
    if (!isValidTransfer(data)) {
        throw engine::ArgumentError("Invalid transfer data");
    }
    dropTransferableRecords();
    platform::PlatformUtil& defaults = store();
    // Clears every key, the configuration cache included; only the three members below are written
    // back.
    defaults.clearDefaults();
    std::vector<native::DefaultsRecord> written;
    for (const char* key : {LOGIN_DATA_NAME, TUTORIAL_FLAGS_NAME, SETTING_NAME}) {
        // Other members of the text are ignored. {"setting": {}} writes one record and leaves
        // login data and flags absent.
        if (const auto found = data.find(key); found != data.end()) {
            written.push_back({key, found->dump()});
        }
    }
    if (!written.empty()) {
        defaults.setDefaults(written);
    }
    (void)setting();
}

void Vesk::saveDicToDefaults(const std::string& key, const nlohmann::json& dic)
{
    writeDefaults(key, dic.dump());
}

// Writes a batch of one record; a missing text is passed through as it is, which is how
// setLoginData() removes its key.
void Vesk::writeDefaults(const std::string& key, std::optional<std::string> text)
{
    store().setDefaults({{key, std::move(text)}});
}

} // namespace vesk
