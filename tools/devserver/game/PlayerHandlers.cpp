/*
 * Answers the commands about a player and her characters: registerPlayerHandlers ties each request
 * type to a lambda that builds its reply from the PlayerRow in the CommandContext. Party slots
 * come from PartyStore, character values from that row, and costumes and spoken lines from
 * CharacterData. The swap is the one handler here that writes to the database. Some lambdas keep
 * references to the party store and the character data, so both must live as long as the game
 * service can call them.
 */
#include "devserver/game/PlayerHandlers.hpp"

#include "devserver/game/CharacterData.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/PartyStore.hpp"
#include "vesk/data/Messages.hpp"

#include <algorithm>

namespace vesk::devserver {
namespace {

using namespace vesk::data;

using Replies = std::vector<std::shared_ptr<Message>>;

// The cast has no range check, so a value must already fit Uint.
Uint u(std::int64_t v)
{
    return static_cast<Uint>(v);
}

std::shared_ptr<CmddUserStatus> userStatus(const PlayerRow& p, std::int64_t nowMs)
{
    // The stored stamina is only right for the moment it was saved, so it is brought up to nowMs
    // here. timeToRecover is the time until stamina is full, not until the next point.
    const auto stamina = staminaAt(p, nowMs);
    auto status = std::make_shared<CmddUserStatus>();
    status->jewels = u(p.jewels);
    status->golds = u(p.golds);
    status->rank = u(p.rank);
    status->stamina = u(stamina.current);
    status->timeToRecover = static_cast<double>(stamina.timeToRecoverMs);
    return status;
}

std::shared_ptr<CmddCharacterDisp> characterDisp(const PlayerRow& p, const CharacterRow& c,
                                                 const CharacterData& characters)
{
    auto disp = std::make_shared<CmddCharacterDisp>();
    disp->charaterId = u(c.characterId);
    // The id travels as a double, which holds integers exactly up to 2^53.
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
    wearing->costumeList = characters.wornCostumes(c.costumeId);
    disp->costume = wearing;
    return disp;
}

// The pointer leads into p.characters, so it is valid only while that row lives and its vector is
// unchanged; null means she lacks the character.
const CharacterRow* characterOf(const PlayerRow& p, std::int64_t characterId)
{
    const auto found =
        std::find_if(p.characters.begin(), p.characters.end(),
                     [characterId](const CharacterRow& c) { return c.characterId == characterId; });
    return found == p.characters.end() ? nullptr : &*found;
}

// The party's characters in slot order; a slot whose character she lacks is left out.
Replies partyList(CommandContext& ctx, PartyStore& party, const CharacterData& characters)
{
    auto resp = std::make_shared<CmdGetCharacterListResp>();
    // Creating the list up front makes an empty party answer with an empty list instead of an
    // absent one.
    resp->characterList.emplace();
    for (const auto id : party.party(ctx.player->id)) {
        // The lookup can fail, since PlayerStore::create fills the slots with 1 to 5 by default
        // whether or not she has those characters. With only 1 and 3 owned, the reply has two
        // entries.
        if (const CharacterRow* c = characterOf(*ctx.player, id)) {
            resp->characterList->push_back(characterDisp(*ctx.player, *c, characters));
        }
    }
    return {resp};
}

// Both characters must be in her party and differ.
bool judgeSwap(CommandContext& ctx, PartyStore& party, const CmdCharacterChange& req)
{
    const auto ids = party.party(ctx.player->id);
    const auto inParty = [&ids](Uint id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    return req.startCharacterId != req.endCharacterId && inParty(req.startCharacterId) &&
           inParty(req.endCharacterId);
}

Replies swapParty(CommandContext& ctx, PartyStore& party, const CharacterData& characters,
                  const CmdCharacterChange& req)
{
    auto resp = std::make_shared<CmdCharacterChangeResp>();
    // The check must come before the swap, whose SQL would duplicate a character if only one of
    // the two were in the party. A refusal carries status 1 and no text or voice.
    if (!judgeSwap(ctx, party, req)) {
        resp->status = 1;
        return {resp};
    }
    // With the party 1, 2, 3, 4, 5, a swap of 2 and 4 stores 1, 4, 3, 2, 5. The line in the reply
    // belongs to the start character.
    party.swap(ctx.player->id, req.startCharacterId, req.endCharacterId);
    const auto line = characters.line(req.startCharacterId);
    resp->status = 0;
    resp->text = line.text;
    resp->voiceFileName = line.voiceFileName;
    return {resp};
}

} // namespace

void registerPlayerHandlers(GameService& game, PartyStore& party, const CharacterData& characters)
{
    // The return type is spelled out because a lambda cannot deduce one from a braced list such as
    // {resp}.
    game.on<CmdGetPlayerInfo>(
        [](CommandContext& ctx, const CmdGetPlayerInfo&) -> std::vector<std::shared_ptr<Message>> {
            // The player is dereferenced without a check, so the context must hold one before a
            // handler runs.
            const auto& p = *ctx.player;
            auto resp = std::make_shared<CmdGetPlayerInfoResp>();
            resp->playerId = static_cast<double>(p.id);
            resp->nickname = p.nickname;
            resp->givenName = p.givenName;
            resp->message = p.message;
            resp->exp = u(p.exp);
            resp->expAtCurrent = 0;
            // The threshold grows by 100 with each rank, so rank 3 answers 300, while expAtCurrent
            // is 0 at any rank.
            resp->expAtNext = u(p.rank * 100);
            resp->maxStamina = u(p.maxStamina);
            resp->friendPoint = u(p.friendPoint);
            resp->userStatus = userStatus(p, ctx.nowMs);
            return {resp};
        });
    game.on<CmdGetUserStatus>(
        [](CommandContext& ctx, const CmdGetUserStatus&) -> std::vector<std::shared_ptr<Message>> {
            auto resp = std::make_shared<CmdGetUserStatusResp>();
            // Using the same helper as the player info keeps both replies in agreement on stamina
            // for the same nowMs.
            resp->userStatus = userStatus(*ctx.player, ctx.nowMs);
            return {resp};
        });
    game.on<CmdGetCharacterDetail>(
        [&characters](CommandContext& ctx, const CmdGetCharacterDetail& req) -> Replies {
            if (const CharacterRow* c = characterOf(*ctx.player, req.characterId)) {
                auto resp = std::make_shared<CmdGetCharacterDetailResp>();
                resp->info = characterDisp(*ctx.player, *c, characters);
                return {resp};
            }
            // An unknown character is answered with an error message that names the command
            // number, so the failure can be matched to its request.
            auto error = std::make_shared<CmdErrorOnServer>();
            error->requestedCommandNo = CmdGetCharacterDetail::CMD;
            error->reason = "not a character of the player";
            return {error};
        });
    game.on<CmdGetCharacterList>([&party, &characters](CommandContext& ctx, const CmdGetCharacterList&) {
        return partyList(ctx, party, characters);
    });
    game.on<CmdCharacterChange>([&party, &characters](CommandContext& ctx, const CmdCharacterChange& req) {
        return swapParty(ctx, party, characters, req);
    });
}

} // namespace vesk::devserver
