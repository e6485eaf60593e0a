#include "devserver/game/QuestRunHandlers.hpp"

#include "devserver/game/GameService.hpp"
#include "devserver/game/QuestStore.hpp"
#include "vesk/data/Messages.hpp"

#include <charconv>
#include <set>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

constexpr Int STATUS_CLEARED = 1;
constexpr Int STATUS_RETIRED = 2;
constexpr std::int32_t FIRST_COLOUR = 1;
constexpr std::int32_t LAST_COLOUR = 6;

// A key written as a plain decimal number, nothing before or after it.
std::optional<std::int32_t> decimalKey(const std::string& key)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (key.empty() || error != std::errc() || end != key.data() + key.size() ||
        std::to_string(value) != key) {
        return std::nullopt;
    }
    return value;
}

// Every key once, a decimal accepted by keyOk, every count from 0 up to what limit allows.
template <class KeyOk, class Limit>
std::optional<std::string> judgeMap(const IntMap& map, const char* name, KeyOk keyOk, Limit limit)
{
    std::set<std::int32_t> seen;
    for (const auto& [key, count] : map.value_or(ObjectMap<std::int32_t>{})) {
        const auto id = decimalKey(key);
        if (!id || !keyOk(*id) || !seen.insert(*id).second) {
            return std::string(name) + " has a key that is not allowed: " + key;
        }
        if (count < 0 || count > limit(*id)) {
            return std::string(name) + " has a count that is not allowed at " + key;
        }
    }
    return std::nullopt;
}

// Why the end of the run is refused, or nothing; changes nothing.
std::optional<std::string> judgeEndQuest(const CommandContext& ctx, const CmdEndQuest& req,
                                         const std::optional<QuestRun>& run)
{
    if (!run || !run->open || run->playerId != ctx.player->id) {
        return "no open quest run of the player";
    }
    if (req.questStatus == STATUS_CLEARED) {
        return "a cleared quest is not granted yet";
    }
    if (req.questStatus != STATUS_RETIRED) {
        return "unknown quest status";
    }
    const auto isColour = [](std::int32_t id) { return id >= FIRST_COLOUR && id <= LAST_COLOUR; };
    const auto any = [](std::int32_t) { return INT32_MAX; };
    if (auto refused = judgeMap(req.chainMap, "chainMap", isColour, any)) {
        return refused;
    }
    if (auto refused = judgeMap(req.comboMap, "comboMap", isColour, any)) {
        return refused;
    }
    const auto held =
        run->battleData ? QuestStore::enemyCounts(*run->battleData) : std::map<std::int32_t, std::int32_t>{};
    return judgeMap(
        req.enemyMap, "enemyMap", [&held](std::int32_t id) { return held.contains(id); },
        [&held](std::int32_t id) { return held.at(id); });
}

Replies endQuest(QuestStore& runs, CommandContext& ctx, const CmdEndQuest& req)
{
    const auto run = req.processId ? runs.find(*req.processId) : std::nullopt;
    if (const auto refused = judgeEndQuest(ctx, req, run)) {
        auto error = std::make_shared<CmdErrorOnServer>();
        error->requestedCommandNo = CmdEndQuest::CMD;
        error->reason = *refused;
        return {error};
    }
    // A retire closes the run and grants nothing.
    runs.close(run->processId, req.questStatus, ctx.nowMs);
    auto resp = std::make_shared<CmdEndQuestResp>();
    resp->stories.emplace();
    return {resp};
}

} // namespace

void registerQuestRunHandlers(GameService& game, QuestStore& runs)
{
    game.on<CmdEndQuest>(
        [&runs](CommandContext& ctx, const CmdEndQuest& req) { return endQuest(runs, ctx, req); });
}

} // namespace vesk::devserver
