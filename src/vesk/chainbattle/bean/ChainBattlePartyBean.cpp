/*
 * Sets up a party from its record, collects its members and keeps the shared hit points in range.
 * Members are added after construction, and their order decides which leader is found.
 */
#include "vesk/chainbattle/bean/ChainBattlePartyBean.hpp"

#include <algorithm>
#include <cmath>

namespace vesk::chainbattle {
namespace {

double ratio(double value)
{
    // A NaN would spread through later arithmetic, so it becomes 0; other values pass unchanged.
    return std::isnan(value) ? 0.0 : value;
}

} // namespace

ChainBattlePartyBean::ChainBattlePartyBean(const data::CmddChainBattleParty& party)
    : maxHp(party.maxHp), timeSphereRatio(ratio(party.timeSphereRatio)),
      healSphereRatio(ratio(party.healSphereRatio)), feverSphereRatio(ratio(party.feverSphereRatio)),
      changeSphereRatio(ratio(party.changeSphereRatio)), healSpherePower(party.healSpherePower),
      limitTime(party.limitTime)
{
}

void ChainBattlePartyBean::addCharacter(std::shared_ptr<ChainBattleCharacterBean> member)
{
    characterList.push_back(std::move(member));
}

std::shared_ptr<ChainBattleCharacterBean> ChainBattlePartyBean::getLeader() const
{
    // Null members are allowed in the list and skipped here.
    const auto found = std::find_if(characterList.begin(), characterList.end(),
                                    [](const auto& member) { return member && member->isLeader; });
    return found == characterList.end() ? nullptr : *found;
}

void ChainBattlePartyBean::addHp(std::int32_t change)
{
    // In 64 bits, so that no server value overflows the sum.
    const std::int64_t sum = std::int64_t{hp} + change;
    // The inner max keeps the upper bound from dropping below 0, as clamp requires. With hp 30 and
    // maxHp 100, a change of -50 gives 0 and +90 gives 100.
    hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, std::max<std::int64_t>(maxHp, 0)));
}

} // namespace vesk::chainbattle
