/*
 * Answers one player's friend request to another. The registered handler lets an injected status
 * answer first, then refuses a target that is no other known player or is already a friend, and
 * only after that checks slots and records the request in one transaction. Outcomes the protocol
 * knows travel as a status in the normal reply; refusals travel as an error reply that names the
 * command.
 */
#include "devserver/game/FriendHandlers.hpp"

#include "devserver/game/FriendStore.hpp"
#include "devserver/game/GameService.hpp"
#include "devserver/game/PartyStore.hpp"
#include "vesk/data/Messages.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::devserver {
namespace {

using namespace vesk::data;
using Replies = std::vector<std::shared_ptr<Message>>;

constexpr Uint SENT = 0;
constexpr Uint OWN_SLOTS_FULL = 1;
constexpr Uint TARGET_SLOTS_FULL = 2;
constexpr Uint ASKED_ALREADY = 3;
// Player ids a double holds exactly.
constexpr double LARGEST_ID = 9007199254740991.0;

// A whole positive player id, or none.
std::optional<std::int64_t> playerIdOf(double userId)
{
    // The range test comes before the cast, so the conversion always fits 64 bits. A fraction is
    // turned away rather than rounded: 2.5 truncates to 2 and differs.
    if (!std::isfinite(userId) || userId < 1 || userId > LARGEST_ID || std::trunc(userId) != userId) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(userId);
}

Replies withStatus(Uint status)
{
    auto resp = std::make_shared<CmdOfferFriendResp>();
    resp->status = status;
    return {resp};
}

Replies refused(const std::string& reason)
{
    auto error = std::make_shared<CmdErrorOnServer>();
    error->requestedCommandNo = CmdOfferFriend::CMD;
    error->reason = reason;
    return {error};
}

// Zero slots count as full even without friends, since 0 >= 0.
bool slotsFull(FriendStore& friends, PartyStore& party, std::int64_t playerId)
{
    return static_cast<std::int64_t>(party.friends(playerId).size()) >= friends.friendSlots(playerId);
}

Replies offerFriend(GameService& game, FriendStore& friends, PartyStore& party, CommandContext& ctx,
                    const CmdOfferFriend& req)
{
    std::optional<Uint> forced;
    // Taken under the fault lock; a forced status answers without checking or recording anything.
    game.withFaults([&](Faults& f) { forced = takeReplyStatus(f, CmdOfferFriend::CMD); });
    if (forced) {
        return withStatus(*forced);
    }
    const auto playerId = ctx.player->id;
    const auto target = playerIdOf(req.userId);
    if (!target || *target == playerId || !ctx.store.find(*target)) {
        return refused("no other player of that id");
    }
    const auto mine = party.friends(playerId);
    if (std::find(mine.begin(), mine.end(), *target) != mine.end()) {
        return refused("already a friend");
    }
    Uint status = SENT;
    // The order decides which status wins: with both sides full the sender sees OWN_SLOTS_FULL,
    // and full slots hide an earlier request.
    ctx.store.inTransaction([&] {
        if (slotsFull(friends, party, playerId)) {
            status = OWN_SLOTS_FULL;
        } else if (slotsFull(friends, party, *target)) {
            status = TARGET_SLOTS_FULL;
        } else if (friends.requested(playerId, *target)) {
            status = ASKED_ALREADY;
        } else {
            friends.recordRequest(playerId, *target, ctx.nowMs);
        }
    });
    return withStatus(status);
}

} // namespace

void registerFriendHandlers(GameService& game, FriendStore& friends, PartyStore& party)
{
    game.on<CmdOfferFriend>([&game, &friends, &party](CommandContext& ctx, const CmdOfferFriend& req) {
        return offerFriend(game, friends, party, ctx, req);
    });
}

} // namespace vesk::devserver
