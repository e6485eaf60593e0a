#pragma once
// The player's profile as the server last reported it. Shared by reference; the closet overwrites
// numCostumes with the summed cost of all outfits whenever it recomputes that sum.

#include <cstdint>
#include <memory>
#include <string>

namespace vesk::data {
class CmdGetPlayerInfoResp;
} // namespace vesk::data

namespace vesk::model {

class Profile {
public:
    Profile(double playerId, std::string givenName, std::string nickname, std::string message,
            std::uint32_t numFriends, std::uint32_t numCards, std::uint32_t numStills,
            std::uint32_t maxStills, std::uint32_t numCostumes, std::uint32_t maxCostumes,
            std::uint32_t maxStamina, std::uint32_t friendPoint, std::uint32_t exp, std::uint32_t nextRankExp,
            std::uint32_t expAtCurrent);

    // `nextRankExp` from the reply's expAtNext; absent texts become "".
    [[nodiscard]] static std::shared_ptr<Profile>
    fromCmdGetPlayerInfoResp(const data::CmdGetPlayerInfoResp& r);

    double playerId;
    std::string givenName;
    std::string nickname;
    std::string message;
    std::uint32_t numFriends;
    std::uint32_t numCards;
    std::uint32_t numStills;
    std::uint32_t maxStills;
    std::uint32_t numCostumes;
    std::uint32_t maxCostumes;
    std::uint32_t maxStamina;
    std::uint32_t friendPoint;
    std::uint32_t exp;
    std::uint32_t nextRankExp;
    std::uint32_t expAtCurrent;
};

} // namespace vesk::model
