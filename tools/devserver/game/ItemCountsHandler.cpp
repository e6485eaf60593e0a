/*
 * Answers a request for item counts by joining three sources: names and pictures from the game
 * data, counts from the model store and the jewel balance from the player record. The counts are
 * loaded once, then looked up for each requested id. Nothing is written.
 */
#include "devserver/game/ItemCountsHandler.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/ModelStore.hpp"
#include "vesk/data/Messages.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;

// Jewels are kept on the player record, so this id bypasses the item counts.
constexpr std::int64_t ITEM_JEWEL = 1;

std::int64_t countOf(const std::map<std::int64_t, std::int64_t>& owned, std::int64_t itemId)
{
    const auto found = owned.find(itemId);
    return found == owned.end() ? 0 : found->second;
}

// Every requested id answers, 0 counts and unknown ids included; the jewel's count is the
// player's balance. The game data can leave the list out, as an old server does.
std::vector<std::shared_ptr<Message>> specifiedItems(CommandContext& ctx, ModelStore& store,
                                                     const GameData& data, const CmdGetSpecifiedItems& req)
{
    auto resp = std::make_shared<CmdGetSpecifiedItemsResp>();
    // The reply then has no list at all, which differs from the empty list sent when no ids are
    // asked for.
    if (data.omitRecoveryItemList) {
        return {resp};
    }
    resp->recoveryItemList.emplace();
    const auto& player = *ctx.player;
    const auto owned = store.itemCounts(player.id);
    // A request without the id list is treated as one with an empty list.
    for (const auto id : req.itemIds.value_or(std::vector<Uint>{})) {
        auto item = std::make_shared<CmddItem>();
        item->itemId = id;
        // An id without a definition keeps its descriptive fields unset but still gets its count.
        if (const auto* def = data.item(id)) {
            item->name = def->name;
            item->imgFileName = def->imgFileName;
            item->caption = def->caption;
            item->itemCategory = static_cast<Uint>(def->category);
            item->unit = def->unit;
        }
        item->num = static_cast<Uint>(id == ITEM_JEWEL ? player.jewels : countOf(owned, id));
        resp->recoveryItemList->push_back(item);
    }
    return {resp};
}

} // namespace

void registerItemCountsHandler(GameService& game, ModelStore& store, const GameData& data)
{
    game.on<CmdGetSpecifiedItems>([&store, &data](CommandContext& ctx, const CmdGetSpecifiedItems& req) {
        return specifiedItems(ctx, store, data, req);
    });
}

} // namespace vesk::devserver
