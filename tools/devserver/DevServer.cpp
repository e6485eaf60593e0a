/*
 * Assembles the development server and routes its HTTP requests. The constructor opens the
 * database, builds the stores on it, settles the server key, applies the seed and registers the
 * game handlers on one shared GameService, then creates the listener and the services that publish
 * its port and key. HTTP requests arrive in http(), which sends the /_admin/ prefix to admin() and
 * offers other targets to the configuration service and then to the pack service. admin() turns
 * query parameters into faults, switches, seeds or counters on those same objects, so a test can
 * change behaviour while the server runs.
 */
#include "devserver/DevServer.hpp"

#include "devserver/Hex.hpp"
#include "devserver/game/AccountHandlers.hpp"
#include "devserver/game/ModelHandlers.hpp"
#include "devserver/game/PlayerHandlers.hpp"
#include "devserver/game/QuestHandlers.hpp"
#include "devserver/game/BattleHandlers.hpp"
#include "devserver/game/DepartureHandlers.hpp"
#include "devserver/game/FriendHandlers.hpp"
#include "devserver/game/HomeHandlers.hpp"
#include "devserver/game/QuestRunHandlers.hpp"
#include "devserver/game/ItemCountsHandler.hpp"
#include "devserver/game/ShellHandlers.hpp"
#include "devserver/game/StoryHandlers.hpp"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <cstdio>
#include <map>

namespace vesk::devserver {
namespace {

// Wall-clock milliseconds since the epoch. It is handed to GameService as its clock and stamps the
// start-up seed.
std::int64_t systemNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string urlDecode(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A percent sign needs two characters after it: "%41" becomes "A" and skips three
        // characters in all, while a percent sign closer to the end is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned value = 0;
            std::sscanf(text.substr(i + 1, 2).c_str(), "%2x", &value);
            out += static_cast<char>(value);
            i += 2;
        } else {
            // A plus sign means a space in a query, so a literal plus has to be sent as %2B.
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Splits on & and = before decoding, so an encoded %26 or %3D stays inside its value. A repeated
// name keeps its last value, and a target without a question mark gives an empty map.
std::map<std::string, std::string> queryOf(const std::string& target)
{
    std::map<std::string, std::string> query;
    const auto q = target.find('?');
    if (q == std::string::npos) {
        return query;
    }
    std::size_t start = q + 1;
    while (start <= target.size()) {
        // With no further &, find gives npos and min turns it into the end of the text; start then
        // moves one past the size and the loop ends.
        const auto end = std::min(target.find('&', start), target.size());
        const auto pair = target.substr(start, end - start);
        const auto eq = pair.find('=');
        // A name without = is stored with an empty value. For such a pair eq is npos, so substr(0,
        // eq) takes the whole text as the name.
        query[urlDecode(pair.substr(0, eq))] = eq == std::string::npos ? "" : urlDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return query;
}

// Missing and empty parameters both give the fallback. Text that does not start with a number, or
// one outside the range of int, makes stoi throw, which admin() answers with 400.
int intParam(const std::map<std::string, std::string>& query, const std::string& name, int fallback)
{
    const auto it = query.find(name);
    if (it == query.end() || it->second.empty()) {
        return fallback;
    }
    return std::stoi(it->second);
}

// Keeps "not given" apart from zero, so cut=0 is a real position while a missing cut leaves that
// part of the fault off. Bad numbers throw as in intParam.
std::optional<std::uint64_t> sizeParam(const std::map<std::string, std::string>& query,
                                       const std::string& name)
{
    const auto it = query.find(name);
    if (it == query.end() || it->second.empty()) {
        return std::nullopt;
    }
    return std::stoull(it->second);
}

// The fault of /_admin/respack-fault: status, cut, truncate, trailing, flip, stall, throttle, count.
PackFault packFaultOf(const std::map<std::string, std::string>& query)
{
    PackFault fault;
    fault.status = intParam(query, "status", 0);
    fault.cutAfter = sizeParam(query, "cut");
    fault.truncateTo = sizeParam(query, "truncate");
    // Trailing and throttle are plain numbers with 0 as their default, unlike the optional offsets
    // around them, so for these two a missing parameter and 0 mean the same.
    fault.trailing = sizeParam(query, "trailing").value_or(0);
    fault.flipAt = sizeParam(query, "flip");
    fault.stallAfter = sizeParam(query, "stall");
    fault.throttle = sizeParam(query, "throttle").value_or(0);
    fault.count = intParam(query, "count", 0);
    return fault;
}

// /_admin/banner at a position: sets it to imgFileName and link, or with unset=1 removes it, or with
// empty=link or empty=picture empties that field of its banner.
void switchBanner(BannerBoard& banners, const std::map<std::string, std::string>& query)
{
    const auto position = intParam(query, "position", 0);
    const auto text = [&](const char* name) {
        const auto it = query.find(name);
        return it == query.end() ? std::string() : it->second;
    };
    const auto empty = text("empty");
    // unset wins over empty, and empty wins over imgFileName and link; the first one that applies
    // decides the call.
    if (intParam(query, "unset", 0) != 0) {
        banners.unset(position);
    } else if (empty == "link") {
        banners.emptyLink(position);
    } else if (empty == "picture") {
        // A missing empty parameter and a blank one look the same here, and both lead to setting
        // the banner. Any other word throws, and admin() turns that into a 400 naming it.
        banners.emptyPicture(position);
    } else if (empty.empty()) {
        banners.set({position, text("imgFileName"), text("link")});
    } else {
        throw std::invalid_argument("empty is link or picture, not " + empty);
    }
}

// /_admin/requests: each connection's request numbers in order, only the device's with uiid= (in
// either case); clear=1 empties the log.
HttpResponse requestLog(GameService& game, const std::map<std::string, std::string>& query)
{
    // Clearing returns at once, so the reply to clear=1 does not carry the entries it removed;
    // read the log first if they are needed.
    if (intParam(query, "clear", 0) != 0) {
        game.clearRequestLog();
        return {200, {}, "ok"};
    }
    const auto filter = query.find("uiid");
    auto uiid = filter == query.end() ? std::string() : filter->second;
    // Only the query's value is folded to upper case, so matching in either case relies on the
    // logged uiid being upper case already. The lambda takes unsigned char because toupper is
    // undefined for negative values.
    std::transform(uiid.begin(), uiid.end(), uiid.begin(), [](unsigned char c) { return std::toupper(c); });
    auto connections = nlohmann::json::array();
    for (const auto& entry : game.requestLog()) {
        // The test is for the parameter's presence, not its content: uiid= with no value selects
        // just the connections whose uiid is empty.
        if (filter == query.end() || uiid == entry.uiid) {
            connections.push_back(
                {{"connection", entry.connection}, {"uiid", entry.uiid}, {"commands", entry.commands}});
        }
    }
    return {200, {{"Content-Type", "application/json"}}, nlohmann::json{{"connections", connections}}.dump()};
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here, so a
// new store must be declared after what it uses: the stores after db_, codes_ after players_, and
// banners_ after gameData_. The parameter has been moved from by then, which is why options_ is
// read throughout. Without game data, gameData_ and characters_ are default-constructed.
DevServer::DevServer(DevServerOptions options)
    : options_(std::move(options)), db_(std::make_unique<Database>(options_.dbPath)),
      players_(std::make_unique<PlayerStore>(*db_)),
      codes_(std::make_unique<TransferCodeStore>(*db_, *players_)),
      game_(std::make_unique<GameService>(*players_, systemNowMs)),
      model_(std::make_unique<ModelStore>(*db_)), stories_(std::make_unique<StoryStore>(*db_)),
      gameData_(options_.gameDataJson ? GameData::parse(*options_.gameDataJson) : GameData{}),
      banners_(std::make_unique<BannerBoard>(gameData_.banners)), party_(std::make_unique<PartyStore>(*db_)),
      quests_(std::make_unique<QuestStore>(*db_)), friends_(std::make_unique<FriendStore>(*db_)),
      home_(std::make_unique<HomeStore>(*db_)),
      characters_(options_.gameDataJson ? CharacterData::parse(*options_.gameDataJson) : CharacterData{})
{
    // A key from the options comes first and is not stored, so a later start without it goes back
    // to the stored key or makes a new one.
    if (options_.keyHex) {
        key_ = parseHex(*options_.keyHex);
    } else if (const auto stored = players_->setting("server_key")) {
        key_ = parseHex(*stored);
    } else {
        // 32 random bytes, stored as 64 hexadecimal digits. With a database file the next start
        // finds the same key; with ":memory:" each start makes another.
        key_.resize(32);
        if (RAND_bytes(key_.data(), static_cast<int>(key_.size())) != 1) {
            throw engine::Error("no random source for the server key");
        }
        players_->setSetting("server_key", toHex(key_));
    }
    if (options_.seedJson) {
        // Players are seeded first because the stores below are given players_ along with the same
        // text.
        players_->seed(*options_.seedJson, systemNowMs());
        model_->seed(*options_.seedJson, *players_, systemNowMs());
        stories_->seed(*options_.seedJson, *players_, gameData_);
        party_->seed(*options_.seedJson, *players_);
        quests_->seed(*options_.seedJson, *players_, systemNowMs());
        home_->seed(*options_.seedJson, *players_, gameData_, systemNowMs());
    }
    // The handlers are registered on game_ before the server that receives it exists, so a
    // connection cannot meet a half-filled set of commands. They are given references to the
    // stores, which are heap objects owned by this class.
    registerPlayerHandlers(*game_, *party_, characters_);
    registerAccountHandlers(*game_, *codes_, gameData_);
    registerModelHandlers(*game_, *model_, gameData_);
    registerItemCountsHandler(*game_, *model_, gameData_);
    registerShellHandlers(*game_, gameData_);
    registerStoryHandlers(*game_, *model_, *stories_, gameData_);
    registerQuestHandlers(*game_, gameData_, *banners_, *party_, characters_);
    registerQuestRunHandlers(*game_, *quests_, *model_, *stories_, *home_, gameData_);
    registerDepartureHandlers(*game_, gameData_, *quests_, *party_, *db_);
    registerBattleHandlers(*game_, *db_);
    registerFriendHandlers(*game_, *friends_, *party_);
    registerHomeHandlers(*game_, *home_, *model_, *party_, gameData_);
    // The callback captures this and uses config_ and packs_, which are created further down, so
    // no request may be served until the constructor has finished. Call start() or run() only on
    // the complete object.
    server_ = std::make_unique<Server>(ServerOptions{options_.port, key_,
                                                     [this](const HttpRequest& r) { return http(r); },
                                                     game_.get(), options_.wsPath, options_.limits});
    // The configuration is built after the server because it needs the port from server_->port();
    // the port in the options may be 0, which is not an address a client could use.
    config_ = std::make_unique<ConfigService>(
        options_.configXml, WsEndpoint{"127.0.0.1", server_->port(), options_.wsPath, key_});
    config_->setSwitches(options_.configSwitches);
    if (options_.respackDir) {
        // packs_ stays null without a directory. http() and admin() test for that, while the
        // packs() accessor dereferences it directly.
        packs_ = std::make_unique<PackService>(*options_.respackDir);
        config_->setRespack({"http://127.0.0.1:" + std::to_string(server_->port()) + PackService::PREFIX,
                             packs_->versions()});
    }
}

DevServer::~DevServer()
{
    // The request callback points back at this object, so the server is stopped before any member
    // is destroyed. server_ is also declared last and therefore destroyed first.
    server_->stop();
}

HttpResponse DevServer::http(const HttpRequest& request)
{
    // rfind with position 0 compares at the start only, which makes this a prefix test. With admin
    // off the reply is the same 404 as for an unknown path.
    if (request.target.rfind("/_admin/", 0) == 0) {
        return options_.admin ? admin(request) : HttpResponse{404, {}, "not found"};
    }
    // The configuration service is asked first, and an empty optional means the request is not its
    // own. The order matters only for a target both services would answer.
    if (auto response = config_->serve(request)) {
        return *response;
    }
    if (packs_) {
        if (auto response = packs_->serve(request)) {
            return *response;
        }
    }
    return {404, {}, "not found"};
}

// Runs one admin call. The path is compared exactly, without its query; branches that only change
// something fall through to the shared "ok" at the end, and those with data return their own
// reply.
HttpResponse DevServer::admin(const HttpRequest& request)
{
    const auto path = request.target.substr(0, request.target.find('?'));
    const auto query = queryOf(request.target);
    const auto param = [&](const char* name) {
        const auto it = query.find(name);
        return it == query.end() ? std::string() : it->second;
    };
    try {
        if (path == "/_admin/fault") {
            game_->withFaults([&](Faults& f) {
                // Without parameters this sets one failure for command 0 with reply 990101, so a
                // useful call names cmd.
                f.errorReplies[intParam(query, "cmd", 0)] = {intParam(query, "reply", 990101),
                                                             intParam(query, "count", 1)};
            });
        } else if (path == "/_admin/maintenance") {
            game_->withFaults([&](Faults& f) {
                f.maintenance = intParam(query, "on", 1) != 0;
                // A message that is present but blank is still passed on as an empty string; only
                // a missing one gives nullopt. Each call replaces the earlier message, so
                // switching maintenance again without one drops it.
                f.maintenanceMessage =
                    query.contains("message") ? std::optional(param("message")) : std::nullopt;
            });
        } else if (path == "/_admin/delay") {
            game_->withFaults([&](Faults& f) {
                f.delays[intParam(query, "cmd", 0)] = std::chrono::milliseconds(intParam(query, "ms", 0));
            });
        } else if (path == "/_admin/drop") {
            game_->withFaults(
                [&](Faults& f) { f.drops[intParam(query, "cmd", 0)] = intParam(query, "count", 1); });
        } else if (path == "/_admin/clock") {
            // The offset is parsed as an int, so it reaches about 24.8 days either way (2147483647
            // ms); a larger number is answered with 400.
            game_->withFaults([&](Faults& f) { f.clockOffsetMs = intParam(query, "offsetMs", 0); });
        } else if (path == "/_admin/refuse-game-start") {
            game_->withFaults([&](Faults& f) { f.refusedGameStarts = intParam(query, "count", 1); });
        } else if (path == "/_admin/register-status") {
            game_->withFaults([&](Faults& f) {
                f.registerStatus = static_cast<std::uint32_t>(intParam(query, "status", 1));
                f.forcedRegisters = intParam(query, "count", 1);
            });
        } else if (path == "/_admin/reply-status") {
            game_->withFaults([&](Faults& f) {
                f.replyStatuses[intParam(query, "cmd", 0)] = {
                    static_cast<std::uint32_t>(intParam(query, "status", 1)), intParam(query, "count", 1)};
            });
        } else if (path == "/_admin/malformed-transfer") {
            game_->withFaults([&](Faults& f) { f.malformedTransfers = intParam(query, "count", 1); });
        } else if (path == "/_admin/close-sockets") {
            server_->closeAllSockets();
        } else if (path == "/_admin/refuse-handshakes") {
            server_->setRefuseHandshakes(intParam(query, "on", 1) != 0);
        } else if (path == "/_admin/config-status") {
            config_->setStatus(param("name"), intParam(query, "status", 404));
        } else if (path == "/_admin/config-tamper") {
            config_->tamper(param("name"));
        } else if (path == "/_admin/config-xml") {
            config_->replaceXml(request.body);
        } else if (path == "/_admin/config-switch") {
            // All three values are passed on each call, and a parameter left out arrives as an
            // empty string.
            config_->setSwitches(param("app"), param("href"), param("versions"));
        } else if (path == "/_admin/respack-fault" && packs_) {
            // The pack calls require packs_ in the condition itself, so without a pack directory
            // they end in the 404 for unknown calls instead of touching a null pointer.
            packs_->setFault(param("path"), packFaultOf(query));
        } else if (path == "/_admin/respack-reset" && packs_) {
            packs_->reset();
        } else if (path == "/_admin/respack-stats" && packs_) {
            return {200,
                    {{"Content-Type", "application/json"}},
                    "{\"requests\":" + std::to_string(packs_->requestCount(param("path"))) + "}"};
        } else if (path == "/_admin/banner") {
            switchBanner(*banners_, query);
        } else if (path == "/_admin/seed") {
            // Same order as at start-up, players first, but the time comes from game_->nowMs()
            // rather than the system clock, and the model and home stores are seeded with
            // SeedMode::Set.
            players_->seed(request.body, game_->nowMs());
            model_->seed(request.body, *players_, game_->nowMs(), ModelStore::SeedMode::Set);
            stories_->seed(request.body, *players_, gameData_);
            party_->seed(request.body, *players_);
            quests_->seed(request.body, *players_, game_->nowMs());
            home_->seed(request.body, *players_, gameData_, game_->nowMs(), HomeStore::SeedMode::Set);
        } else if (path == "/_admin/requests") {
            return requestLog(*game_, query);
        } else if (path == "/_admin/stats") {
            const auto cmd = intParam(query, "cmd", 0);
            const auto name = param("name");
            return {200,
                    {{"Content-Type", "application/json"}},
                    "{\"requests\":" +
                        std::to_string(cmd ? game_->requestCount(cmd) : config_->requestCount(name)) +
                        ",\"lastIfNoneMatch\":\"" + config_->lastIfNoneMatch() + "\"}"};
        } else {
            return {404, {}, "unknown admin call"};
        }
    } catch (const std::exception& error) {
        // Number parsing, key or seed errors and database errors derived from std::exception all
        // end here, so a bad admin call gives its caller a readable 400.
        return {400, {}, error.what()};
    }
    return {200, {}, "ok"};
}

} // namespace vesk::devserver
