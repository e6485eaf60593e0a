/*
 * Answers the request to continue a lost battle by judging it with reads first and then charging
 * the price in a transaction. A forced status from the faults skips both steps. The verdict
 * carries an error, a status to answer without spending, or neither, which lets the charge go
 * ahead. The charge reads the balance afresh and compares it with the one in the command context.
 */
#include "devserver/game/BattleHandlers.hpp"

#include "devserver/Log.hpp"
#include "devserver/db/Database.hpp"
#include "devserver/game/GameService.hpp"
#include "vesk/data/Messages.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

constexpr std::int64_t CONTINUE_PRICE = 1;
constexpr Uint GRANTED = 0;
constexpr Uint TOO_FEW_JEWELS = 1;

struct ContinueVerdict {
    // Why the request is refused as an error, when it is.
    std::optional<std::string> error;
    // Picks the reply for an error: true answers a status mismatch, false a server error that
    // carries the reason.
    bool mismatch = false;
    // A status answered without spending.
    std::optional<Uint> status;
};

// Reads only: the open run, the stated balance, the price.
ContinueVerdict judgeContinue(Database& db, const CommandContext& ctx, const CmdContinueBattle& req)
{
    if (!ctx.player) {
        return {"no player", false, std::nullopt};
    }
    const auto& player = *ctx.player;
    if (db.query("SELECT 1 FROM quest_runs WHERE player_id = ? AND open = 1", {player.id}).empty()) {
        return {"no open quest run of the player", false, std::nullopt};
    }
    // Compared before the price, so a client with a wrong balance hears of the mismatch first. A
    // player with 0 jewels who states 3 gets the mismatch; one who states 0 gets TOO_FEW_JEWELS.
    if (static_cast<std::int64_t>(req.jewelAtRequest) != player.jewels) {
        return {"the stated jewels differ", true, std::nullopt};
    }
    if (player.jewels < CONTINUE_PRICE) {
        return {std::nullopt, false, TOO_FEW_JEWELS};
    }
    // An empty verdict means that nothing stands in the way of the charge.
    return {};
}

std::shared_ptr<CmdContinueBattleResp> withStatus(Uint status)
{
    auto resp = std::make_shared<CmdContinueBattleResp>();
    resp->status = status;
    return resp;
}

Replies continueBattle(GameService& game, Database& db, CommandContext& ctx, const CmdContinueBattle& req)
{
    std::optional<Uint> forced;
    // Taken before judging, so a forced status answers even a request that would be refused, and
    // spends nothing.
    game.withFaults([&](Faults& f) { forced = takeReplyStatus(f, CmdContinueBattle::CMD); });
    if (forced) {
        return {withStatus(*forced)};
    }
    const auto verdict = judgeContinue(db, ctx, req);
    if (verdict.error) {
        logLine("81310 of player " + std::to_string(ctx.player ? ctx.player->id : 0) +
                " refused: " + *verdict.error);
        if (verdict.mismatch) {
            return {std::make_shared<CmdErrorStatusMismatch>()};
        }
        auto error = std::make_shared<CmdErrorOnServer>();
        error->requestedCommandNo = CmdContinueBattle::CMD;
        error->reason = *verdict.error;
        return {error};
    }
    if (verdict.status) {
        return {withStatus(*verdict.status)};
    }
    // The balance is checked again inside the write, so a repeat on a stale balance spends nothing.
    bool spent = false;
    db.transaction([&] {
        const auto before = db.query("SELECT jewels FROM players WHERE id = ?", {ctx.player->id});
        // Stays null when the player's row is gone or the column does not hold an integer; both
        // then count as not spent.
        const auto* jewels = before.empty() ? nullptr : std::get_if<std::int64_t>(&before.front().at(0));
        if (jewels && *jewels == ctx.player->jewels && *jewels >= CONTINUE_PRICE) {
            db.exec("UPDATE players SET jewels = jewels - ? WHERE id = ?", {CONTINUE_PRICE, ctx.player->id});
            spent = true;
        }
    });
    // The flag leaves the transaction by reference; while it is false no jewels were taken, so the
    // client is told that its view of the balance is out of date.
    if (!spent) {
        return {std::make_shared<CmdErrorStatusMismatch>()};
    }
    return {withStatus(GRANTED)};
}

} // namespace

void registerBattleHandlers(GameService& game, Database& db)
{
    game.on<CmdContinueBattle>([&game, &db](CommandContext& ctx, const CmdContinueBattle& req) {
        return continueBattle(game, db, ctx, req);
    });
}

} // namespace vesk::devserver
