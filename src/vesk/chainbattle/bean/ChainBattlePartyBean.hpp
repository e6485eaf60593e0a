#pragma once
// The party of one battle: its shared hit points, the shares and power of the special spheres,
// the turn length and the members in avatar-slot order.

#include "vesk/chainbattle/bean/ChainBattleCharacterBean.hpp"

#include <memory>
#include <vector>

namespace vesk::chainbattle {

class ChainBattlePartyBean {
public:
    // Copies the ratios (an unset one reads 0), the heal power, the turn length and the maximum;
    // hit points 0, no members.
    explicit ChainBattlePartyBean(const data::CmddChainBattleParty& party);

    void addCharacter(std::shared_ptr<ChainBattleCharacterBean> member);
    // The first member marked as leader, in list order; null when none is.
    [[nodiscard]] std::shared_ptr<ChainBattleCharacterBean> getLeader() const;
    // Adds a change of hit points, cut to 0 .. maxHp.
    void addHp(std::int32_t change);

    std::int32_t hp = 0;
    std::int32_t maxHp = 0;
    double timeSphereRatio = 0;
    double healSphereRatio = 0;
    double feverSphereRatio = 0;
    double changeSphereRatio = 0;
    std::int32_t healSpherePower = 0;
    // Seconds of a puzzle turn; 0 or less means the puzzle's base time.
    std::int32_t limitTime = 0;
    std::vector<std::shared_ptr<ChainBattleCharacterBean>> characterList;
};

} // namespace vesk::chainbattle
