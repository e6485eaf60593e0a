#include "devserver/game/AccountHandlers.hpp"

#include "devserver/game/GameService.hpp"
#include "devserver/game/SignUpRules.hpp"
#include "devserver/game/StarterPlayer.hpp"
#include "vesk/data/Messages.hpp"
#include "vesk/data/rules/AccountRules.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

constexpr Uint STATUS_OK = 0;
constexpr Uint STATUS_REFUSED = 1;
constexpr Uint STATUS_FORBIDDEN_WORD = 2;
constexpr std::size_t GIVEN_NAME_MOST = 5;
constexpr std::size_t NICKNAME_MOST = 8;

bool isKnownPlatform(Uint platform)
{
    return platform == 0 || platform == 1;
}

bool takeFault(GameService& game, int Faults::*remaining)
{
    bool taken = false;
    game.withFaults([&](Faults& f) { taken = takeOne(f.*remaining); });
    return taken;
}

Replies gameStart(GameService& game, CommandContext& ctx, const CmdGameStart& req)
{
    auto resp = std::make_shared<CmdGameStartResp>();
    resp->status = STATUS_REFUSED;
    const bool sameDevice = req.uiid && *req.uiid == ctx.uiidText;
    if (takeFault(game, &Faults::refusedGameStarts) || !sameDevice || !isKnownPlatform(req.platform) ||
        !ctx.player) {
        return {resp};
    }
    if (!ctx.player->started) {
        ctx.store.markStarted(ctx.player->id);
    }
    ctx.bindSession = ctx.player->id;
    resp->status = STATUS_OK;
    resp->playerId = static_cast<double>(ctx.player->id);
    resp->name = ctx.player->name;
    return {resp};
}

// 1 for any fault but a forbidden word, which is 2.
Uint judgeSignUp(const CommandContext& ctx, const CmdPlayerRegister& req)
{
    if (ctx.player && ctx.player->started) {
        return STATUS_REFUSED;
    }
    if (!isKnownPlatform(req.platform) || !req.name || !req.nickname ||
        !isAcceptableName(*req.name, GIVEN_NAME_MOST) || !isAcceptableName(*req.nickname, NICKNAME_MOST) ||
        !isValidBirthday(req.birthmonth, req.birthday)) {
        return STATUS_REFUSED;
    }
    if (containsForbiddenWord(*req.name) || containsForbiddenWord(*req.nickname)) {
        return STATUS_FORBIDDEN_WORD;
    }
    return STATUS_OK;
}

Replies signUp(GameService& game, CommandContext& ctx, const CmdPlayerRegister& req)
{
    auto resp = std::make_shared<CmdPlayerRegisterResp>();
    std::optional<Uint> forced;
    game.withFaults([&](Faults& f) {
        if (f.registerStatus != STATUS_OK && takeOne(f.forcedRegisters)) {
            forced = f.registerStatus;
        }
    });
    resp->status = forced ? *forced : judgeSignUp(ctx, req);
    if (resp->status != STATUS_OK) {
        return {resp};
    }
    // An earlier sign-up of this device that never started is updated, not made again.
    PlayerRow player = ctx.player ? *ctx.player : starterPlayer(ctx.uiidText, ctx.nowMs);
    player.platform = req.platform;
    player.name = *req.name;
    player.givenName = *req.name;
    player.nickname = *req.nickname;
    player.birthMonth = req.birthmonth;
    player.birthDay = req.birthday;
    player.started = false;
    if (ctx.player) {
        ctx.store.updateSignUp(player);
    } else {
        player.id = ctx.store.create(player);
    }
    resp->playerId = static_cast<double>(player.id);
    return {resp};
}

} // namespace

void registerAccountHandlers(GameService& game)
{
    game.allowWithoutPlayer(CmdGameStart::CMD);
    game.allowWithoutPlayer(CmdPlayerRegister::CMD);
    game.on<CmdGameStart>(
        [&game](CommandContext& ctx, const CmdGameStart& req) { return gameStart(game, ctx, req); });
    game.on<CmdPlayerRegister>(
        [&game](CommandContext& ctx, const CmdPlayerRegister& req) { return signUp(game, ctx, req); });
}

} // namespace vesk::devserver
