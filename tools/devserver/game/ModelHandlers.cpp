/*
 * Handles stamina recovery, by item or by jewels, and the list of stills for a story. Both
 * recoveries first work out the stamina at the time of the request, refuse or report the cases
 * where nothing is to be spent, and only then write to the store. The reply is built from the
 * values just written, not read back. The still list only reads, matching the game data against
 * what the player owns.
 */
#include "devserver/game/ModelHandlers.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/ModelStore.hpp"
#include "vesk/data/Messages.hpp"

#include <algorithm>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

constexpr Uint RECOVERED = 0;
constexpr Uint JEWELS_SHORT = 1;
constexpr Uint ALREADY_FULL = 2;
constexpr std::int64_t HEAL_HALF = 32;
constexpr std::int64_t HEAL_ALL = 33;
constexpr Int CATEGORY_MAIN = 1;
constexpr Int CATEGORY_CARD = 4;

// A plain cast without clamping, so callers must pass values from 0 to 4294967295; -1 would come
// out as 4294967295.
Uint u(std::int64_t v)
{
    return static_cast<Uint>(v);
}

// The reply for requests that cannot be honoured; it names the refused command by its number.
Replies refused(int requested, const char* reason)
{
    auto error = std::make_shared<CmdErrorOnServer>();
    error->requestedCommandNo = u(requested);
    error->reason = reason;
    return {error};
}

Replies recoverByItem(CommandContext& ctx, ModelStore& store, const CmdRecoveryByItem& req)
{
    const auto& player = *ctx.player;
    const bool recoveryItem = req.itemId == HEAL_HALF || req.itemId == HEAL_ALL;
    if (!recoveryItem || store.itemCount(player.id, req.itemId) < 1) {
        return refused(CmdRecoveryByItem::CMD, "not a recovery item of the player");
    }
    // Stamina recovers with time, so the amount is worked out for this moment instead of taking
    // the stored figure.
    const auto now = staminaAt(player, ctx.nowMs);
    auto resp = std::make_shared<CmdRecoveryByItemResp>();
    // Checked before anything is spent, so a player with full stamina keeps her item.
    if (now.current >= player.maxStamina) {
        resp->status = ALREADY_FULL;
        resp->stamina = u(now.current);
        resp->timeToRecover = 0;
        return {resp};
    }
    // Integer division rounds the half down: a maximum of 25 gains 12. The next line caps the sum,
    // so 20 + 12 gives 25, not 32.
    const auto gain = req.itemId == HEAL_HALF ? player.maxStamina / 2 : player.maxStamina;
    const auto stamina = std::min(player.maxStamina, now.current + gain);
    store.spendItemForStamina(player.id, req.itemId, stamina, ctx.nowMs);
    // The player record at hand still has the old stamina. A copy with the values just written
    // lets staminaAt work out the remaining time from the new state.
    auto after = player;
    after.stamina = stamina;
    after.staminaAtMs = ctx.nowMs;
    resp->status = RECOVERED;
    resp->stamina = u(stamina);
    resp->timeToRecover = static_cast<double>(staminaAt(after, ctx.nowMs).timeToRecoverMs);
    return {resp};
}

Replies recoverInJewel(CommandContext& ctx, ModelStore& store, const GameData& data,
                       const CmdRecoveryInJewel& req)
{
    const auto& player = *ctx.player;
    // The client sends the balance it believes in; if it differs from the stored one, nothing is
    // spent.
    if (req.jewelAtRequest != player.jewels) {
        return {std::make_shared<CmdErrorStatusMismatch>()};
    }
    const auto now = staminaAt(player, ctx.nowMs);
    auto resp = std::make_shared<CmdRecoveryInJewelResp>();
    // Filled with the unchanged state first, so both early returns below report it; a successful
    // recovery overwrites these fields.
    resp->stamina = u(now.current);
    resp->jewel = u(player.jewels);
    resp->timeToRecover = static_cast<double>(now.timeToRecoverMs);
    // Comes before the price check, so a player who is full and also short of jewels is told that
    // she is full.
    if (now.current >= player.maxStamina) {
        resp->status = ALREADY_FULL;
        return {resp};
    }
    if (player.jewels < data.jewelRecoveryPrice) {
        resp->status = JEWELS_SHORT;
        return {resp};
    }
    const auto jewels = player.jewels - data.jewelRecoveryPrice;
    // The new balance and the full stamina go to the store in one call, so neither is written here
    // without the other.
    store.setJewelsAndStamina(player.id, jewels, player.maxStamina, ctx.nowMs);
    resp->status = RECOVERED;
    resp->stamina = u(player.maxStamina);
    resp->jewel = u(jewels);
    resp->timeToRecover = 0;
    return {resp};
}

Replies stillList(CommandContext& ctx, ModelStore& store, const GameData& data, const CmdGetStillList& req)
{
    if (req.category < CATEGORY_MAIN || req.category > CATEGORY_CARD) {
        return refused(CmdGetStillList::CMD, "unknown still category");
    }
    const auto owned = store.stills(ctx.player->id);
    auto resp = std::make_shared<CmdGetStillListResp>();
    resp->stillList.emplace();
    // Counts only the stills she owns, while the list holds every match: 5 stills of the story
    // with 2 owned give 5 records and a count of 2.
    resp->num = 0;
    for (const auto& still : data.stills) {
        if (still.category != req.category || still.storyId != req.storyId) {
            continue;
        }
        auto record = std::make_shared<CmddStillSelector>();
        record->id = static_cast<Int>(still.id);
        record->thumbnailPath = still.thumbnail;
        record->rarity = static_cast<Int>(still.rarity);
        // A still she lacks is listed without a date, which sets it apart from an owned one.
        if (const auto got = owned.find(still.id); got != owned.end()) {
            record->dateGotten = engine::amf::Date{static_cast<double>(got->second)};
            ++resp->num;
        }
        resp->stillList->push_back(record);
    }
    return {resp};
}

} // namespace

// The handlers hold the store and the data by reference, so both must outlive the game service's
// use of them.
void registerModelHandlers(GameService& game, ModelStore& store, const GameData& data)
{
    game.on<CmdRecoveryByItem>([&store](CommandContext& ctx, const CmdRecoveryByItem& req) {
        return recoverByItem(ctx, store, req);
    });
    game.on<CmdRecoveryInJewel>([&store, &data](CommandContext& ctx, const CmdRecoveryInJewel& req) {
        return recoverInJewel(ctx, store, data, req);
    });
    game.on<CmdGetStillList>([&store, &data](CommandContext& ctx, const CmdGetStillList& req) {
        return stillList(ctx, store, data, req);
    });
}

} // namespace vesk::devserver
