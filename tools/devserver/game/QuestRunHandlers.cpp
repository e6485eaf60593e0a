/*
 * Ends a quest run when the client reports it. endQuest looks the run up by its process id,
 * judgeEndQuest compares the report with the stored run without changing anything, and then the
 * run is either closed as retired or handed to grantWin, which closes it and pays out. Rewards
 * come from the battle data stored with the run and the unlocks from the game data; the request's
 * maps are only checked. Closing the run limits the treasure to one payout, and the clear key
 * limits the unlocks to the first clear.
 */
#include "devserver/game/QuestRunHandlers.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/HomeStore.hpp"
#include "devserver/game/ModelStore.hpp"
#include "devserver/game/QuestStore.hpp"
#include "devserver/game/StoryStore.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/BattleRules.hpp"

#include "engine/app/Error.hpp"

#include <algorithm>
#include <charconv>
#include <set>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

// These are the only two values of questStatus that judgeEndQuest lets through.
constexpr Int STATUS_CLEARED = 1;
constexpr Int STATUS_RETIRED = 2;
// Both ends are allowed, so the keys of chainMap and comboMap run from 1 to 6.
constexpr std::int32_t FIRST_COLOUR = 1;
constexpr std::int32_t LAST_COLOUR = 6;
// Reward categories that are balances rather than items.
constexpr Uint CATEGORY_JEWEL = 1;
// For the balance categories grantTreasure adds the count to the player's gains and never uses the
// reward's item id for the grant.
constexpr Uint CATEGORY_GOLD = 2;
constexpr Uint CATEGORY_FRIEND_POINT = 3;

// Holds references only, so the copy kept in the handler still works on the same stores, which
// must outlive it.
struct Services {
    QuestStore& runs;
    ModelStore& model;
    StoryStore& stories;
    HomeStore& home;
    const GameData& data;
};

// A key written as a plain decimal number, nothing before or after it.
std::optional<std::int32_t> decimalKey(const std::string& key)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // from_chars stops at the first character that is no digit, so "12a" fails the end check.
    // Writing the value back refuses other spellings of a number: "07" parses as 7, whose text is
    // "7". A negative such as "-5" passes here and is left to keyOk.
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
    // Catches a key sent twice; without it judgeWin would silently keep the last count of that
    // key.
    std::set<std::int32_t> seen;
    // A missing map passes as an empty one; whether it may be missing is decided in judgeWin.
    for (const auto& [key, count] : map.value_or(ObjectMap<std::int32_t>{})) {
        const auto id = decimalKey(key);
        // The order matters: the id is read only once it parsed, and limit below is called only
        // for ids that keyOk accepted.
        if (!id || !keyOk(*id) || !seen.insert(*id).second) {
            return std::string(name) + " has a key that is not allowed: " + key;
        }
        if (count < 0 || count > limit(*id)) {
            return std::string(name) + " has a count that is not allowed at " + key;
        }
    }
    return std::nullopt;
}

// A won run defeated every enemy of its battle data; only a run without battles sends no maps.
std::optional<std::string> judgeWin(const CmdEndQuest& req, const std::map<std::int32_t, std::int32_t>& held)
{
    // One missing map is enough to get here. The contents of chainMap and comboMap play no part in
    // this check, only their presence does.
    if (!req.chainMap || !req.comboMap || !req.enemyMap) {
        return held.empty() ? std::nullopt
                            : std::optional<std::string>("a won run with battles sends its maps");
    }
    std::map<std::int32_t, std::int32_t> defeated;
    for (const auto& [key, count] : *req.enemyMap) {
        // The key can be dereferenced unchecked because judgeMap has already accepted every key of
        // this map; judgeWin must run after it.
        defeated[*decimalKey(key)] = count;
    }
    // With two of enemy 7 and one of enemy 9 held, {7: 2} is refused for lacking 9, and so is {7:
    // 2, 9: 0}.
    if (defeated != held) {
        return "a won run defeats exactly the enemies of its battles";
    }
    return std::nullopt;
}

// Why the end of the run is refused, or nothing; changes nothing.
std::optional<std::string> judgeEndQuest(const CommandContext& ctx, const CmdEndQuest& req,
                                         const std::optional<QuestRun>& run)
{
    // A missing run, a closed one and one of another player share one reason, so the reply does
    // not tell which it was.
    if (!run || !run->open || run->playerId != ctx.player->id) {
        return "no open quest run of the player";
    }
    if (req.questStatus != STATUS_CLEARED && req.questStatus != STATUS_RETIRED) {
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
    // A run without battle data holds no enemies, so any key in enemyMap is then refused.
    const auto held =
        run->battleData ? QuestStore::enemyCounts(*run->battleData) : std::map<std::int32_t, std::int32_t>{};
    // Counts below the held number pass here: with two of enemy 7 held, a retired run may report
    // one. Only a won run must match exactly. The at() call cannot throw, since keyOk has checked
    // the id first.
    if (auto refused = judgeMap(
            req.enemyMap, "enemyMap", [&held](std::int32_t id) { return held.contains(id); },
            [&held](std::int32_t id) { return held.at(id); })) {
        return refused;
    }
    return req.questStatus == STATUS_CLEARED ? judgeWin(req, held) : std::nullopt;
}

// Turns a negative amount into 0, so that a treasure cannot take anything away and an id stays
// valid for an unsigned cast.
std::int64_t nonNegative(std::int64_t value)
{
    return std::max<std::int64_t>(value, 0);
}

// The treasure's gains and rewards: balances, owned items, and presents for the other kinds.
void grantTreasure(const Services& s, const CommandContext& ctx, const CmddChainBattleTreasure& treasure)
{
    const auto& player = *ctx.player;
    Gains gains{nonNegative(treasure.acquiredGold), 0, nonNegative(treasure.acquiredFriendPoint),
                nonNegative(treasure.acquiredExp), 0};
    // The rank follows from the total after the gain: 100 exp held and 50 gained looks up the rank
    // for 150.
    gains.rank = rankAt(treasure, player.exp + gains.exp).rank;
    for (const auto& reward :
         treasure.rewardList.value_or(std::vector<std::shared_ptr<CmddChainBattleReward>>{})) {
        if (!reward || reward->num == 0) {
            continue;
        }
        const std::int64_t num = reward->num;
        const auto* item = s.data.item(reward->itemId);
        if (reward->itemCategory == CATEGORY_JEWEL) {
            gains.jewels += num;
        } else if (reward->itemCategory == CATEGORY_GOLD) {
            gains.golds += num;
        } else if (reward->itemCategory == CATEGORY_FRIEND_POINT) {
            // Only an item known to the game data under the same category goes straight to the
            // owned items. An unknown id or a differing category becomes a present instead.
            gains.friendPoint += num;
        } else if (item != nullptr && item->category == reward->itemCategory) {
            s.model.addItems(player.id, reward->itemId, num);
        } else {
            s.model.addPresent(player.id, {0, reward->itemId, reward->itemCategory, num,
                                           reward->name.value_or(""), ctx.nowMs});
        }
    }
    // Called after the loop so that the treasure's own amounts and its rewards are added together:
    // 50 gold acquired and a gold reward of 30 arrive as 80.
    s.model.addGains(player.id, gains);
    if (gains.friendPoint > 0) {
        s.home.addPopup(player.id, {.kind = HomePopup::Kind::ClearPoints, .points = gains.friendPoint});
    }
}

// What the quest's first clear opens, into the reply.
void openUnlocks(const Services& s, const CommandContext& ctx, const QuestUnlockDef& unlock,
                 CmdEndQuestResp& resp)
{
    const auto playerId = ctx.player->id;
    resp.newQuestId = static_cast<Uint>(nonNegative(unlock.newQuestId));
    resp.newAreaId = static_cast<Uint>(nonNegative(unlock.newAreaId));
    for (const auto& id : unlock.stories) {
        const auto* scenario = s.data.scenario(id);
        // An unknown scenario is skipped before unlock is called, so it is not unlocked either. A
        // story is reported only when unlock answers true. The push below needs the list that
        // endQuest created.
        if (scenario != nullptr && s.stories.unlock(playerId, id)) {
            auto story = std::make_shared<CmddHomeStoryPopup>();
            story->storyName = scenario->title;
            story->category = static_cast<Int>(scenario->category);
            resp.stories->push_back(story);
        }
    }
    if (const auto& present = unlock.present; present && present->num > 0) {
        s.model.addPresent(playerId,
                           {0, present->itemId, present->category, present->num, present->name, ctx.nowMs});
        resp.present = true;
    }
}

// In one transaction: the run closed, its treasure granted, and on her first clear of the quest
// its unlocks opened and the clear recorded.
void grantWin(const Services& s, CommandContext& ctx, const QuestRun& run, CmdEndQuestResp& resp)
{
    ctx.store.inTransaction([&] {
        // Closing comes before any grant: if the run is no longer open, the throw leaves before
        // something is given.
        if (!s.runs.close(run.processId, STATUS_CLEARED, ctx.nowMs)) {
            throw engine::Error("the quest run closed meanwhile");
        }
        if (run.battleData && run.battleData->treasure) {
            grantTreasure(s, ctx, *run.battleData->treasure);
        }
        const auto cleared = QuestStore::clearedKey(ctx.player->id, run.questId);
        // Leaves only the lambda. A repeated clear has its treasure by now but opens no unlocks.
        if (ctx.store.setting(cleared)) {
            return;
        }
        if (const auto* unlock = s.data.questUnlock(run.questId)) {
            openUnlocks(s, ctx, *unlock, resp);
        }
        // Written even when the quest has no unlocks, as the quest list and the area locks read
        // this key too.
        ctx.store.setSetting(cleared, "1");
    });
}

Replies endQuest(const Services& s, CommandContext& ctx, const CmdEndQuest& req)
{
    // A request without a process id ends up as no run, which judgeEndQuest refuses.
    const auto run = req.processId ? s.runs.find(*req.processId) : std::nullopt;
    if (const auto refused = judgeEndQuest(ctx, req, run)) {
        auto error = std::make_shared<CmdErrorOnServer>();
        error->requestedCommandNo = CmdEndQuest::CMD;
        error->reason = *refused;
        return {error};
    }
    auto resp = std::make_shared<CmdEndQuestResp>();
    // Created for both outcomes, so a retired run answers with an empty list.
    resp->stories.emplace();
    if (req.questStatus == STATUS_CLEARED) {
        grantWin(s, ctx, *run, *resp);
    } else {
        // A lost or retired run closes and grants nothing.
        s.runs.close(run->processId, req.questStatus, ctx.nowMs);
    }
    return {resp};
}

} // namespace

void registerQuestRunHandlers(GameService& game, QuestStore& runs, ModelStore& model, StoryStore& stories,
                              HomeStore& home, const GameData& data)
{
    game.on<CmdEndQuest>([s = Services{runs, model, stories, home, data}](
                             CommandContext& ctx, const CmdEndQuest& req) { return endQuest(s, ctx, req); });
}

} // namespace vesk::devserver
