#include "devserver/game/QuestHandlers.hpp"

#include "devserver/game/BannerBoard.hpp"
#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "vesk/data/Messages.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

std::string seenKey(std::int64_t playerId, std::int64_t areaId)
{
    return "area_seen:" + std::to_string(playerId) + ":" + std::to_string(areaId);
}

std::string clearedKey(std::int64_t playerId, std::int64_t questId)
{
    return "quest_cleared:" + std::to_string(playerId) + ":" + std::to_string(questId);
}

bool isOpen(CommandContext& ctx, const AreaDef& area)
{
    return area.openedByQuest == 0 ||
           ctx.store.setting(clearedKey(ctx.player->id, area.openedByQuest)).has_value();
}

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
        area->isNew = !ctx.store.setting(seenKey(ctx.player->id, def.id)).has_value();
        resp->areaList->push_back(area);
    }
    return {resp};
}

Replies questList(CommandContext& ctx, const GameData& data, const CmdGetQuestList& req)
{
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
        quest->clearStatus = ctx.store.setting(clearedKey(ctx.player->id, def.id)) ? 2 : 0;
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

} // namespace

void registerQuestHandlers(GameService& game, const GameData& data, const BannerBoard& banners)
{
    game.on<CmdGetAreaList>(
        [&data](CommandContext& ctx, const CmdGetAreaList&) { return areaList(ctx, data); });
    game.on<CmdGetQuestList>(
        [&data](CommandContext& ctx, const CmdGetQuestList& req) { return questList(ctx, data, req); });
    game.on<CmdGetBanner>(
        [&banners](CommandContext&, const CmdGetBanner& req) { return bannersAt(banners, req); });
    game.on<CmdTapBanner>([](CommandContext&, const CmdTapBanner&) -> Replies {
        return {std::make_shared<CmdTapBannerResp>()};
    });
}

} // namespace vesk::devserver
