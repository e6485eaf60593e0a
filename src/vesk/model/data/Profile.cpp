/*
 * Copies the player-info reply into a profile, turning absent texts into empty ones so that
 * readers need no check for them.
 */
#include "vesk/model/data/Profile.hpp"

#include "vesk/data/Messages.hpp"

namespace vesk::model {

// Eleven counters of the same type follow one another, so two swapped arguments compile without an
// error. A new one needs the same place in the header, here and in the conversion below.
Profile::Profile(double playerId, std::string givenName, std::string nickname, std::string message,
                 std::uint32_t numFriends, std::uint32_t numCards, std::uint32_t numStills,
                 std::uint32_t maxStills, std::uint32_t numCostumes, std::uint32_t maxCostumes,
                 std::uint32_t maxStamina, std::uint32_t friendPoint, std::uint32_t exp,
                 std::uint32_t nextRankExp, std::uint32_t expAtCurrent)
    : playerId(playerId), givenName(std::move(givenName)), nickname(std::move(nickname)),
      message(std::move(message)), numFriends(numFriends), numCards(numCards), numStills(numStills),
      maxStills(maxStills), numCostumes(numCostumes), maxCostumes(maxCostumes), maxStamina(maxStamina),
      friendPoint(friendPoint), exp(exp), nextRankExp(nextRankExp), expAtCurrent(expAtCurrent)
{
}

std::shared_ptr<Profile> Profile::fromCmdGetPlayerInfoResp(const data::CmdGetPlayerInfoResp& r)
{
    // expAtNext goes before expAtCurrent to match the constructor's order of nextRankExp and
    // expAtCurrent.
    return std::make_shared<Profile>(r.playerId, r.givenName.value_or(""), r.nickname.value_or(""),
                                     r.message.value_or(""), r.numFriends, r.numCards, r.numStills,
                                     r.maxStills, r.numCostumes, r.maxCostumes, r.maxStamina, r.friendPoint,
                                     r.exp, r.expAtNext, r.expAtCurrent);
}

} // namespace vesk::model
