/*
 * Lists the help items and starts quests. A start runs in three stages: judgeStart only reads and
 * gathers what the start needs into a Departure, battleDataOf turns that into the message for the
 * client, and startQuest then charges the player, closes older open runs and opens the new one in
 * one transaction. The same battle data is handed to the run store and sent in the reply. A
 * refusal ends before the write and becomes a mismatch, a status or a server error, depending on
 * the verdict.
 */
#include "devserver/game/DepartureHandlers.hpp"

#include "devserver/Log.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/PartyStore.hpp"
#include "devserver/game/QuestStore.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/BattleRules.hpp"

#include <algorithm>
#include <set>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

// Both ends are included: a start accepts item ids from 41 to 52, and only those that the game
// data also lists.
constexpr std::int64_t FIRST_HELP_ITEM = 41;
constexpr std::int64_t LAST_HELP_ITEM = 52;
constexpr Uint STAMINA_SHORT = 1;
constexpr Uint GOLD_SHORT = 3;
// The status an earlier open run is closed with when a new one starts.
constexpr std::int64_t RETIRED = 2;

Replies helpItems(const GameData& data)
{
    auto resp = std::make_shared<CmdGetSupportItemListResp>();
    // Makes the list present, so with no help items the reply carries an empty list and not an
    // absent one.
    resp->itemList.emplace();
    for (const auto& def : data.helpItems) {
        auto item = std::make_shared<CmddSupportItem>();
        item->itemId = static_cast<Uint>(def.itemId);
        item->name = def.name;
        item->caption = def.caption;
        item->imgFileName = def.imgFileName;
        item->price = static_cast<Uint>(def.price);
        resp->itemList->push_back(item);
    }
    return {resp};
}

// An area missing from the game data counts as closed, and openedByQuest 0 means open from the
// start. Otherwise only the presence of a setting matters, not its value: for player 7 and opening
// quest 12 the key is quest_cleared:7:12.
bool areaOpen(const CommandContext& ctx, const GameData& data, std::int64_t areaId)
{
    const auto area = std::find_if(data.areas.begin(), data.areas.end(),
                                   [areaId](const AreaDef& def) { return def.id == areaId; });
    return area != data.areas.end() &&
           (area->openedByQuest == 0 || ctx.store
                                            .setting("quest_cleared:" + std::to_string(ctx.player->id) + ":" +
                                                     std::to_string(area->openedByQuest))
                                            .has_value());
}

// Returns a pointer into player.characters, or null when the player lacks the character. It is
// valid only while that PlayerRow lives unchanged, which is why judgeStart copies the rows it
// keeps.
const CharacterRow* characterOf(const PlayerRow& player, std::int64_t characterId)
{
    const auto found =
        std::find_if(player.characters.begin(), player.characters.end(),
                     [characterId](const CharacterRow& c) { return c.characterId == characterId; });
    return found == player.characters.end() ? nullptr : &*found;
}

// What a start that passes its checks needs.
struct Departure {
    // Points into the quests of GameData, so that list must not change while a Departure is in
    // use. The characters are copies instead, because the lender's row is local to judgeStart.
    const QuestDef* quest = nullptr;
    std::vector<CharacterRow> party;
    CharacterRow assist;
    std::int64_t price = 0;
    // The stamina held at the time of the request, before the quest's cost is taken off.
    std::int64_t stamina = 0;
};

// With `go` set the start may proceed and the other fields are unused. Without it, startQuest
// looks at mismatch first, then at status, and otherwise sends the reason in a server error.
struct Verdict {
    std::optional<Departure> go;
    // Without `go`: the status to answer, or none for a refused request.
    std::optional<Uint> status;
    bool mismatch = false;
    std::string reason;
};

Verdict refused(std::string reason)
{
    return {std::nullopt, std::nullopt, false, std::move(reason)};
}

// Only reads.
Verdict judgeStart(const CommandContext& ctx, const GameData& data, PartyStore& party,
                   const CmdStartQuest& req)
{
    const auto& player = *ctx.player;
    Departure d;
    const auto quest = std::find_if(data.quests.begin(), data.quests.end(),
                                    [&req](const QuestDef& q) { return q.id == req.questId; });
    if (quest == data.quests.end() || !areaOpen(ctx, data, quest->areaId)) {
        return refused("unknown or locked quest");
    }
    d.quest = &*quest;
    const auto offers = party.assistOffers(player.id);
    const auto offer = std::find_if(offers.begin(), offers.end(), [&req](const AssistOffer& o) {
        // The request carries the id as a double, so the integer id is converted for the
        // comparison; ids up to 2^53 convert exactly.
        return static_cast<double>(o.playerId) == req.supportFriendId;
    });
    // The lender is read from the store now, so the assist fights with the values stored at the
    // start of the quest. A lender who is gone, or who no longer has the offered character, is
    // treated like an assist that was not offered.
    const auto lender = offer == offers.end() ? std::nullopt : ctx.store.find(offer->playerId);
    const CharacterRow* lent = lender ? characterOf(*lender, offer->characterId) : nullptr;
    if (lent == nullptr) {
        return refused("the assist was not offered");
    }
    d.assist = *lent;
    std::set<std::int64_t> seen;
    // An absent list counts as no items and leaves the price at 0.
    for (const auto id : req.supportItemIdList.value_or(std::vector<std::int32_t>{})) {
        const auto item = std::find_if(data.helpItems.begin(), data.helpItems.end(),
                                       [id](const HelpItemDef& h) { return h.itemId == id; });
        // The insert comes last and fails on a repeat, so the list 41, 45, 41 is refused at its
        // third entry.
        if (id < FIRST_HELP_ITEM || id > LAST_HELP_ITEM || item == data.helpItems.end() ||
            !seen.insert(id).second) {
            return refused("a help item is unknown or repeated");
        }
        // A negative price counts as 0, so it cannot lower the total: prices of 300, -1 and 200
        // add up to 500.
        d.price += std::max<std::int64_t>(item->price, 0);
    }
    // Party members the player does not own are left out here, so the size check below catches
    // them as well as a party that is too small.
    for (const auto characterId : party.party(player.id)) {
        if (const CharacterRow* member = characterOf(player, characterId)) {
            d.party.push_back(*member);
        }
    }
    if (d.party.size() != PartyStore::PARTY_SIZE) {
        return refused("the party is not five");
    }
    d.stamina = staminaAt(player, ctx.nowMs).current;
    // Compared before the shortage checks, so the statuses for too little stamina or gold go only
    // to a client whose stated balances are right.
    if (req.staminaAtRequest != d.stamina || req.goldAtRequest != player.golds) {
        return {std::nullopt, std::nullopt, true, "stated balances differ"};
    }
    if (d.stamina < quest->stamina) {
        return {std::nullopt, STAMINA_SHORT, false, "stamina below the cost"};
    }
    if (player.golds < d.price) {
        return {std::nullopt, GOLD_SHORT, false, "gold below the price"};
    }
    return {d, std::nullopt, false, {}};
}

// Both id fields get the character id, so an assist who is the same character as a party member
// has the same id and differs by isAssist.
std::shared_ptr<CmddChainBattleCharacter> fighter(const CharacterRow& row, bool isLeader, bool isAssist)
{
    auto c = std::make_shared<CmddChainBattleCharacter>();
    c->id = static_cast<Int>(row.characterId);
    c->charId = static_cast<Int>(row.characterId);
    c->atk = static_cast<Int>(row.atk);
    c->isLeader = isLeader;
    c->isAssist = isAssist;
    return c;
}

// The rank table from her rank up to one rank past the rank that `total` reaches.
List<CmddChainBattleExpTable> expTableOf(const GameData& data, std::int64_t rankBefore, std::int64_t total)
{
    List<CmddChainBattleExpTable> table;
    table.emplace();
    // Starts at the rank before the quest and stops after the first later rank whose total exceeds
    // the new experience. If ranks 2, 3 and 4 had totals 100, 250 and 450, rank 2 with 260 would
    // give all three rows. The size test ensures a second row even when the first total is already
    // higher; only RANK_MAX can end the table sooner.
    for (auto rank = std::clamp<std::int64_t>(rankBefore, 1, RANK_MAX); rank <= RANK_MAX; ++rank) {
        auto entry = std::make_shared<CmddChainBattleExpTable>();
        entry->total = static_cast<Int>(data.rankTotal(rank));
        // The distance from the previous rank's total to this one, so totals of 100 and 250 give
        // 150. Rank 1 has no rank before it and gets 0.
        entry->next = static_cast<Int>(rank > 1 ? data.rankTotal(rank) - data.rankTotal(rank - 1) : 0);
        table->push_back(entry);
        if (table->size() > 1 && entry->total > total) {
            break;
        }
    }
    return table;
}

List<CmddChainBattleReward> rewardsOf(const QuestDef& quest)
{
    List<CmddChainBattleReward> rewards;
    rewards.emplace();
    for (const auto& def : quest.rewardItems) {
        auto reward = std::make_shared<CmddChainBattleReward>();
        reward->rarity = static_cast<Int>(def.rarity);
        reward->itemId = static_cast<Uint>(def.itemId);
        reward->itemCategory = static_cast<Uint>(def.category);
        reward->num = static_cast<Uint>(def.num);
        reward->name = def.name;
        reward->imgFileName = def.imgFileName;
        reward->isNew = false;
        reward->isEvolution = false;
        rewards->push_back(reward);
    }
    return rewards;
}

// Expects a Departure that passed judgeStart, as it dereferences the quest unchecked. It writes
// nothing to the database; the gold it reports is worked out from the price that startQuest
// charges afterwards.
std::shared_ptr<CmddChainBattleData> battleDataOf(const GameData& game, const PlayerRow& player,
                                                  const Departure& d)
{
    auto data = std::make_shared<CmddChainBattleData>();
    data->enemyPartyList.emplace();
    for (const auto& enemies : d.quest->enemyParties) {
        auto party = std::make_shared<CmddChainBattleEnemyParty>();
        party->enemyList.emplace();
        for (const auto& def : enemies) {
            auto enemy = std::make_shared<CmddChainBattleEnemy>();
            enemy->enemyId = static_cast<Int>(def.enemyId);
            enemy->maxHp = static_cast<Int>(def.hp);
            enemy->atk = static_cast<Int>(def.atk);
            enemy->atkInterval = static_cast<Int>(def.interval);
            enemy->isBoss = def.isBoss;
            enemy->dropList.emplace();
            for (const auto& [type, value] : def.drops) {
                auto drop = std::make_shared<CmddChainBattleDrop>();
                drop->type = static_cast<Uint>(type);
                drop->value = static_cast<Int>(value);
                enemy->dropList->push_back(drop);
            }
            party->enemyList->push_back(enemy);
        }
        data->enemyPartyList->push_back(party);
    }
    auto party = std::make_shared<CmddChainBattleParty>();
    party->characterList.emplace();
    std::int64_t maxHp = 0;
    for (std::size_t i = 0; i < d.party.size(); ++i) {
        // The first character of the party order is the leader, so the order in which judgeStart
        // copied the party matters.
        party->characterList->push_back(fighter(d.party[i], i == 0, false));
        maxHp += d.party[i].hp;
    }
    // The assist comes last, as the sixth fighter, and adds to the shared hit points: five members
    // of 100 and an assist of 150 make a maxHp of 650.
    party->characterList->push_back(fighter(d.assist, false, true));
    maxHp += d.assist.hp;
    party->maxHp = static_cast<Int>(maxHp);
    party->feverSphereRatio = d.quest->spheres.fever;
    party->timeSphereRatio = d.quest->spheres.time;
    party->changeSphereRatio = d.quest->spheres.change;
    party->healSphereRatio = d.quest->spheres.heal;
    party->healSpherePower = static_cast<Int>(d.quest->spheres.healPower);
    party->limitTime = static_cast<Int>(d.quest->limitTime);
    data->party = party;
    data->bgImage = d.quest->bgImage;
    auto treasure = std::make_shared<CmddChainBattleTreasure>();
    // The gold left once the help items are paid, the same figure that startQuest writes to the
    // player's row. The two must stay in step.
    treasure->goldBefore = static_cast<Int>(player.golds - d.price);
    treasure->expBefore = static_cast<Int>(player.exp);
    treasure->rankBefore = static_cast<Int>(player.rank);
    treasure->friendPointBefore = static_cast<Int>(player.friendPoint);
    treasure->acquiredGold = static_cast<Int>(d.quest->rewards.gold);
    treasure->acquiredExp = static_cast<Int>(d.quest->rewards.exp);
    treasure->acquiredFriendPoint = static_cast<Int>(d.quest->rewards.friendPoint);
    // Passes the experience as it will be with the quest's reward, so the table reaches past a
    // rank gained by that reward.
    treasure->expTable = expTableOf(game, player.rank, player.exp + d.quest->rewards.exp);
    treasure->rewardList = rewardsOf(*d.quest);
    data->treasure = treasure;
    return data;
}

std::shared_ptr<CmdStartQuestResp> withStatus(Uint status)
{
    auto resp = std::make_shared<CmdStartQuestResp>();
    resp->status = status;
    return resp;
}

Replies startQuest(GameService& game, CommandContext& ctx, const GameData& data, QuestStore& runs,
                   PartyStore& party, Database& db, const CmdStartQuest& req)
{
    std::optional<Uint> forced;
    // Taken before judging, so a forced status neither charges the player nor opens a run.
    game.withFaults([&](Faults& f) { forced = takeReplyStatus(f, CmdStartQuest::CMD); });
    if (forced) {
        return {withStatus(*forced)};
    }
    const auto verdict = judgeStart(ctx, data, party, req);
    if (!verdict.go) {
        logLine("80210 of player " + std::to_string(ctx.player->id) + " refused: " + verdict.reason);
        if (verdict.mismatch) {
            return {std::make_shared<CmdErrorStatusMismatch>()};
        }
        if (verdict.status) {
            return {withStatus(*verdict.status)};
        }
        auto error = std::make_shared<CmdErrorOnServer>();
        error->requestedCommandNo = CmdStartQuest::CMD;
        error->reason = verdict.reason;
        return {error};
    }
    const auto& d = *verdict.go;
    const auto& player = *ctx.player;
    const auto battle = battleDataOf(data, player, d);
    std::string processId;
    // The charge, the closing of old runs and the new run share one transaction, so that they take
    // effect together.
    db.transaction([&] {
        // The stamina was worked out for ctx.nowMs, so that time is stored with it; with the old
        // time kept, the time already counted would count again. With 20 stamina and a cost of 5,
        // 15 is stored as of now.
        db.exec("UPDATE players SET golds = ?, stamina = ?, stamina_at_ms = ? WHERE id = ?",
                {player.golds - d.price, d.stamina - d.quest->stamina, ctx.nowMs, player.id});
        // Open runs are closed before the new one starts; in the reverse order this query would
        // find the new run too and retire it.
        for (const auto& row :
             db.query("SELECT process_id FROM quest_runs WHERE player_id = ? AND open = 1", {player.id})) {
            if (const auto* id = std::get_if<std::string>(&row.at(0))) {
                runs.close(*id, RETIRED, ctx.nowMs);
            }
        }
        processId = runs.start(player.id, d.quest->id, d.quest->areaId, *battle, ctx.nowMs);
    });
    auto resp = withStatus(0);
    resp->battleData = battle;
    resp->processId = processId;
    return {resp};
}

} // namespace

void registerDepartureHandlers(GameService& game, const GameData& data, QuestStore& runs, PartyStore& party,
                               Database& db)
{
    game.on<CmdGetSupportItemList>(
        [&data](CommandContext&, const CmdGetSupportItemList&) { return helpItems(data); });
    game.on<CmdStartQuest>([&game, &data, &runs, &party, &db](CommandContext& ctx, const CmdStartQuest& req) {
        return startQuest(game, ctx, data, runs, party, db, req);
    });
}

} // namespace vesk::devserver
