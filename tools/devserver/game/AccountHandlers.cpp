/*
 * Answers four account commands: starting a game, signing up, issuing a transfer code and using
 * one. Checks come first, and the store or the session binding changes only once they pass.
 * Sign-up leaves the player not started; a later accepted game start marks the player started, and
 * from then on sign-up is refused. Using a code binds the session to the code's owner, not to the
 * player of the requesting device. Injected faults, taken through GameService, can replace the
 * normal outcome of three of the commands.
 */
#include "devserver/game/AccountHandlers.hpp"

#include "devserver/game/GameData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/SignUpRules.hpp"
#include "devserver/game/StarterPlayer.hpp"
#include "devserver/game/TransferCodeStore.hpp"
#include "devserver/game/TransferData.hpp"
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
constexpr std::size_t TYPED_CODE_MOST = 13;
// What a transfer answers while the malformed-data switch is on.
constexpr const char* MALFORMED_TRANSFER_DATA = R"(["not an object"])";

bool isKnownPlatform(Uint platform)
{
    return platform == 0 || platform == 1;
}

// The member pointer picks which counter of Faults to lower, so one helper serves different
// countdown faults. The count changes inside withFaults, and the result comes out through a
// captured local.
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
    // The fault is tested first, so a pending refusal is used up even by a request that the later
    // checks would refuse anyway.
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
    // These checks come before the word check, so a name that fails both answers 1, not 2. They
    // also prove both names present before they are dereferenced.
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

Replies signUp(GameService& game, const GameData& data, CommandContext& ctx, const CmdPlayerRegister& req)
{
    auto resp = std::make_shared<CmdPlayerRegisterResp>();
    std::optional<Uint> forced;
    game.withFaults([&](Faults& f) {
        // The status is tested before takeOne, so while registerStatus is 0 no use is consumed and
        // the request is judged normally.
        if (f.registerStatus != STATUS_OK && takeOne(f.forcedRegisters)) {
            forced = f.registerStatus;
        }
    });
    resp->status = forced ? *forced : judgeSignUp(ctx, req);
    // A forced status is never 0, so getting past this point means judgeSignUp accepted the
    // request and both optional names hold a value.
    if (resp->status != STATUS_OK) {
        return {resp};
    }
    // An earlier sign-up of this device that never started is updated, not made again.
    PlayerRow player = ctx.player ? *ctx.player : starterPlayer(ctx.uiidText, ctx.nowMs, data.starterItems);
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

// Needs ctx.player to be set, as it is dereferenced at once; this is the one command here
// registered without allowWithoutPlayer. The session must already belong to that same player.
Replies issueCode(TransferCodeStore& codes, CommandContext& ctx, const CmdGetTransferCode& req)
{
    if (ctx.sessionPlayer != ctx.player->id) {
        return {std::make_shared<CmdErrorSessionInvalid>()};
    }
    const auto data = acceptTransferData(req.transferData);
    if (!data) {
        auto error = std::make_shared<CmdErrorOnServer>();
        error->requestedCommandNo = CmdGetTransferCode::CMD;
        error->reason = "transferData is not acceptable";
        return {error};
    }
    auto resp = std::make_shared<CmdGetTransferCodeResp>();
    resp->code = codes.issue(ctx.player->id, *data, ctx.nowMs);
    resp->expirationDate = engine::amf::Date{static_cast<double>(ctx.nowMs + TransferCodeStore::LIFETIME_MS)};
    return {resp};
}

Replies useCode(GameService& game, TransferCodeStore& codes, CommandContext& ctx,
                const CmdUseTransferCode& req)
{
    auto resp = std::make_shared<CmdUseTransferCodeResp>();
    resp->status = STATUS_REFUSED;
    if (!isKnownPlatform(req.platform) || !req.code || utf16Units(*req.code) > TYPED_CODE_MOST) {
        return {resp};
    }
    const auto code = codes.find(*req.code);
    // A code still works at exactly expiresMs and fails one millisecond later. Players cannot use
    // a code of their own.
    if (!code || code->used || ctx.nowMs > code->expiresMs ||
        (ctx.player && ctx.player->id == code->playerId)) {
        return {resp};
    }
    const auto owner = ctx.store.find(code->playerId);
    if (!owner) {
        return {resp};
    }
    // Taken only when the checks above have passed, and before redeem, so this reply does not
    // redeem the code.
    if (takeFault(game, &Faults::malformedTransfers)) {
        resp->status = STATUS_OK;
        resp->transferData = MALFORMED_TRANSFER_DATA;
        return {resp};
    }
    // The checks above worked on a code looked up earlier, so the result of redeem still decides,
    // and the session is bound only after it succeeds.
    if (!codes.redeem(*req.code, ctx.uiidText, req.platform, ctx.nowMs)) {
        return {resp};
    }
    ctx.bindSession = owner->id;
    resp->status = STATUS_OK;
    resp->transferData = transferReplyData(code->data, *owner);
    return {resp};
}

} // namespace

void registerAccountHandlers(GameService& game, TransferCodeStore& codes, const GameData& data)
{
    game.allowWithoutPlayer(CmdGameStart::CMD);
    game.allowWithoutPlayer(CmdPlayerRegister::CMD);
    game.on<CmdGameStart>(
        [&game](CommandContext& ctx, const CmdGameStart& req) { return gameStart(game, ctx, req); });
    game.on<CmdPlayerRegister>([&game, &data](CommandContext& ctx, const CmdPlayerRegister& req) {
        return signUp(game, data, ctx, req);
    });
    game.allowWithoutPlayer(CmdUseTransferCode::CMD);
    game.on<CmdUseTransferCode>([&game, &codes](CommandContext& ctx, const CmdUseTransferCode& req) {
        return useCode(game, codes, ctx, req);
    });
    game.on<CmdGetTransferCode>(
        [&codes](CommandContext& ctx, const CmdGetTransferCode& req) { return issueCode(codes, ctx, req); });
}

} // namespace vesk::devserver
