/*
 * Answers the quest screen's requests: registerQuestHandlers binds a handler to each command, and
 * the handlers build their replies from the game data, the banner board and the stores. Progress
 * is read from settings keys of the player. The clear keys written when a run is won decide which
 * areas are open, and a seen key written by the quest list decides whether the area list still
 * marks an area as new. The assist list also hands its offer to the PartyStore. A refused quest
 * list is answered with an error message, not an exception.
 */
#include "devserver/game/QuestHandlers.hpp"

#include "devserver/game/BannerBoard.hpp"
#include "devserver/game/CharacterData.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/PartyStore.hpp"
#include "devserver/game/QuestStore.hpp"
#include "vesk/data/Messages.hpp"

#include <algorithm>
#include <random>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

// The colon keeps the two ids apart: player 1 with area 23 gives "area_seen:1:23", player 12 with
// area 3 gives "area_seen:12:3".
std::string seenKey(std::int64_t playerId, std::int64_t areaId)
{
    return "area_seen:" + std::to_string(playerId) + ":" + std::to_string(areaId);
}

// An openedByQuest of 0 means open from the start. Otherwise the player needs a clear key for that
// quest; only its presence counts, not its value.
bool isOpen(CommandContext& ctx, const AreaDef& area)
{
    return area.openedByQuest == 0 ||
           ctx.store.setting(QuestStore::clearedKey(ctx.player->id, area.openedByQuest)).has_value();
}

// The pointer goes into data.areas, so it holds only while that container is unchanged. An unknown
// area and a locked one both give nullptr, and the caller cannot tell them apart.
const AreaDef* openArea(CommandContext& ctx, const GameData& data, std::uint32_t areaId)
{
    for (const auto& area : data.areas) {
        if (area.id == areaId) {
            return isOpen(ctx, area) ? &area : nullptr;
        }
    }
    return nullptr;
}

Replies areaList(CommandContext& ctx, const GameData& data)
{
    auto resp = std::make_shared<CmdGetAreaListResp>();
    // The list must hold a value before push_back, and the reply then carries an empty list when
    // no area is open.
    resp->areaList.emplace();
    for (const auto& def : data.areas) {
        if (!isOpen(ctx, def)) {
            continue;
        }
        auto area = std::make_shared<CmddArea>();
        area->areaId = static_cast<Uint>(def.id);
        area->areaName = def.name;
        area->xmlName = def.xmlName;
        area->bgImgPath = def.bgImgPath;
        // Listing an area does not write the key, so it stays new until questList stores it.
        area->isNew = !ctx.store.setting(seenKey(ctx.player->id, def.id)).has_value();
        resp->areaList->push_back(area);
    }
    return {resp};
}

Replies questList(CommandContext& ctx, const GameData& data, const CmdGetQuestList& req)
{
    // The request can name any id, not only one that areaList sent, so the lock is checked again
    // here.
    const AreaDef* area = openArea(ctx, data, req.areaId);
    if (area == nullptr) {
        auto error = std::make_shared<CmdErrorOnServer>();
        error->requestedCommandNo = CmdGetQuestList::CMD;
        error->reason = "unknown or locked area";
        return {error};
    }
    auto resp = std::make_shared<CmdGetQuestListResp>();
    resp->questList.emplace();
    for (const auto& def : data.quests) {
        if (def.areaId != area->id) {
            continue;
        }
        auto quest = std::make_shared<CmddQuest>();
        quest->questId = static_cast<Uint>(def.id);
        quest->questName = def.title;
        quest->xmlName = def.board;
        quest->difficulty = static_cast<Uint>(def.difficulty);
        quest->actionPoint = static_cast<Uint>(def.stamina);
        // Here a cleared quest is 2 and any other is 0, unlike the status in CmdEndQuest, where
        // cleared is 1.
        quest->clearStatus = ctx.store.setting(QuestStore::clearedKey(ctx.player->id, def.id)) ? 2 : 0;
        resp->questList->push_back(quest);
    }
    // The area is no longer new once she has asked for its quests.
    ctx.store.setSetting(seenKey(ctx.player->id, area->id), "1");
    return {resp};
}

Replies bannersAt(const BannerBoard& board, const CmdGetBanner& req)
{
    auto resp = std::make_shared<CmdGetBannerResp>();
    resp->bannerMap.emplace();
    // A request without positions gets an empty map, and a position without a banner is left out
    // rather than sent empty.
    for (const auto position : req.positions.value_or(std::vector<std::uint32_t>{})) {
        if (const auto def = board.at(position)) {
            auto banner = std::make_shared<CmddBanner>();
            banner->imgFileName = def->imgFileName;
            banner->link = def->link;
            resp->bannerMap->emplace_back(std::to_string(position), banner);
        }
    }
    return {resp};
}

// Players the server picks at random besides her friends, and the friend points each pick gives.
constexpr std::size_t RANDOM_ASSISTS = 3;
constexpr Uint FRIEND_POINTS_OF_FRIEND = 20;
constexpr Uint FRIEND_POINTS_OF_STRANGER = 10;

// The other player's leader as an assist; none when she lacks that character.
std::shared_ptr<CmddAssist> assistOf(CommandContext& ctx, PartyStore& party, const CharacterData& characters,
                                     std::int64_t playerId, bool isFriend)
{
    const auto player = ctx.store.find(playerId);
    const auto leaders = party.party(playerId);
    // Checked before the search below, which reads leaders.front() and so needs a party with at
    // least one entry.
    if (!player || leaders.empty()) {
        return nullptr;
    }
    const auto lent =
        std::find_if(player->characters.begin(), player->characters.end(),
                     [&leaders](const CharacterRow& c) { return c.characterId == leaders.front(); });
    if (lent == player->characters.end()) {
        return nullptr;
    }
    auto assist = std::make_shared<CmddAssist>();
    assist->playerId = static_cast<double>(player->id);
    assist->name = player->name;
    assist->playerRank = static_cast<Uint>(player->rank);
    assist->profileMessage = player->message;
    assist->characterId = static_cast<Uint>(lent->characterId);
    assist->level = static_cast<Uint>(lent->level);
    assist->hp = static_cast<Uint>(lent->hp);
    assist->atk = static_cast<Uint>(lent->atk);
    assist->costumeList = characters.wornCostumes(lent->costumeId);
    assist->isFriend = isFriend;
    assist->acquiringFriendPt = isFriend ? FRIEND_POINTS_OF_FRIEND : FRIEND_POINTS_OF_STRANGER;
    return assist;
}

// Her friends in order, then a few other players in a random order; the offer is stored.
Replies assistList(CommandContext& ctx, PartyStore& party, const CharacterData& characters)
{
    const auto playerId = ctx.player->id;
    auto strangers = party.strangers(playerId);
    // The seed mixes clock and player: at nowMs 1000 player 1 gets 1000 ^ 1 = 1001. The same
    // player, millisecond and list of strangers therefore give the same order again within one
    // build.
    std::mt19937_64 random(static_cast<std::uint64_t>(ctx.nowMs) ^ static_cast<std::uint64_t>(playerId));
    std::shuffle(strangers.begin(), strangers.end(), random);

    auto resp = std::make_shared<CmdGetAssistListResp>();
    resp->assistFriendList.emplace();
    resp->assistRandomList.emplace();
    std::vector<AssistOffer> offers;
    // Keeps the stored offer and the reply in step: a player without a usable leader enters
    // neither. The character id is read before the move, which leaves assist empty.
    const auto offer = [&](std::int64_t id, bool isFriend, std::vector<std::shared_ptr<CmddAssist>>& list) {
        if (auto assist = assistOf(ctx, party, characters, id, isFriend)) {
            offers.push_back({id, static_cast<std::int64_t>(assist->characterId)});
            list.push_back(std::move(assist));
        }
    };
    for (const auto id : party.friends(playerId)) {
        offer(id, true, *resp->assistFriendList);
    }
    for (const auto id : strangers) {
        // Counts assists that were added, not strangers tried. If the first stranger has no leader
        // to lend, the fourth can still fill the third place; the list stays shorter when
        // strangers run out.
        if (resp->assistRandomList->size() == RANDOM_ASSISTS) {
            break;
        }
        offer(id, false, *resp->assistRandomList);
    }
    // Called once after both loops, so friends and strangers are stored as one offer, even when it
    // is empty.
    party.offerAssists(playerId, offers);
    return {resp};
}

} // namespace

// The handlers capture data, banners, party and characters by reference, so these must live as
// long as game can call the handlers.
void registerQuestHandlers(GameService& game, const GameData& data, const BannerBoard& banners,
                           PartyStore& party, const CharacterData& characters)
{
    game.on<CmdGetAreaList>(
        [&data](CommandContext& ctx, const CmdGetAreaList&) { return areaList(ctx, data); });
    game.on<CmdGetQuestList>(
        [&data](CommandContext& ctx, const CmdGetQuestList& req) { return questList(ctx, data, req); });
    game.on<CmdGetBanner>(
        [&banners](CommandContext&, const CmdGetBanner& req) { return bannersAt(banners, req); });
    // The request's content is not used; the tap is recorded by player and server time alone.
    game.on<CmdTapBanner>([&party](CommandContext& ctx, const CmdTapBanner&) -> Replies {
        party.recordBannerTap(ctx.player->id, ctx.nowMs);
        return {std::make_shared<CmdTapBannerResp>()};
    });
    game.on<CmdGetAssistList>([&party, &characters](CommandContext& ctx, const CmdGetAssistList&) {
        return assistList(ctx, party, characters);
    });
}

} // namespace vesk::devserver
