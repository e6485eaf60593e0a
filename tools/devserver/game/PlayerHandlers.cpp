#include "devserver/game/PlayerHandlers.hpp"

#include "devserver/game/GameService.hpp"
#include "vesk/data/Messages.hpp"

namespace vesk::devserver {
namespace {

using namespace vesk::data;

Uint u(std::int64_t v)
{
    return static_cast<Uint>(v);
}

std::shared_ptr<CmddUserStatus> userStatus(const PlayerRow& p, std::int64_t nowMs)
{
    const auto stamina = staminaAt(p, nowMs);
    auto status = std::make_shared<CmddUserStatus>();
    status->jewels = u(p.jewels);
    status->golds = u(p.golds);
    status->rank = u(p.rank);
    status->stamina = u(stamina.current);
    status->timeToRecover = static_cast<double>(stamina.timeToRecoverMs);
    return status;
}

std::shared_ptr<CmddCharacterDisp> characterDisp(const PlayerRow& p, const CharacterRow& c)
{
    auto disp = std::make_shared<CmddCharacterDisp>();
    disp->charaterId = u(c.characterId);
    disp->userId = static_cast<double>(p.id);
    disp->name = c.name;
    disp->level = u(c.level);
    disp->exp = u(c.exp);
    disp->hp = u(c.hp);
    disp->atk = u(c.atk);
    disp->cost = u(c.cost);
    disp->color = u(c.color);
    auto wearing = std::make_shared<CmddCharacterWearing>();
    wearing->characterId = u(c.characterId);
    wearing->costumeList.emplace();
    if (c.costumeId != 0) {
        auto costume = std::make_shared<CmddCostume>();
        costume->characterId = u(c.characterId);
        costume->costumeId = u(c.costumeId);
        costume->isWorn = true;
        wearing->costumeList->push_back(costume);
    }
    disp->costume = wearing;
    return disp;
}

} // namespace

void registerPlayerHandlers(GameService& game)
{
    game.on<CmdGetPlayerInfo>(
        [](CommandContext& ctx, const CmdGetPlayerInfo&) -> std::vector<std::shared_ptr<Message>> {
            const auto& p = *ctx.player;
            auto resp = std::make_shared<CmdGetPlayerInfoResp>();
            resp->playerId = static_cast<double>(p.id);
            resp->nickname = p.nickname;
            resp->givenName = p.givenName;
            resp->message = p.message;
            resp->exp = u(p.exp);
            resp->expAtCurrent = 0;
            resp->expAtNext = u(p.rank * 100);
            resp->maxStamina = u(p.maxStamina);
            resp->friendPoint = u(p.friendPoint);
            resp->userStatus = userStatus(p, ctx.nowMs);
            return {resp};
        });
    game.on<CmdGetUserStatus>(
        [](CommandContext& ctx, const CmdGetUserStatus&) -> std::vector<std::shared_ptr<Message>> {
            auto resp = std::make_shared<CmdGetUserStatusResp>();
            resp->userStatus = userStatus(*ctx.player, ctx.nowMs);
            return {resp};
        });
    game.on<CmdGetCharacterDetail>(
        [](CommandContext& ctx, const CmdGetCharacterDetail& req) -> std::vector<std::shared_ptr<Message>> {
            for (const auto& c : ctx.player->characters) {
                if (c.characterId == static_cast<std::int64_t>(req.characterId)) {
                    auto resp = std::make_shared<CmdGetCharacterDetailResp>();
                    resp->info = characterDisp(*ctx.player, c);
                    return {resp};
                }
            }
            auto error = std::make_shared<CmdErrorOnServer>();
            error->requestedCommandNo = CmdGetCharacterDetail::CMD;
            error->reason = "not a character of the player";
            return {error};
        });
    game.on<CmdGetCharacterList>(
        [](CommandContext& ctx, const CmdGetCharacterList&) -> std::vector<std::shared_ptr<Message>> {
            auto resp = std::make_shared<CmdGetCharacterListResp>();
            resp->characterList.emplace();
            for (const auto& c : ctx.player->characters) {
                resp->characterList->push_back(characterDisp(*ctx.player, c));
            }
            return {resp};
        });
}

} // namespace vesk::devserver
