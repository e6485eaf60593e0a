/*
 * Builds the board's screen record with different phases and battle data to see which hp it starts
 * with, then disposes one repeatedly to see how it lets go of its battle resources. A counting
 * bundle stands in for the resources and records each release.
 */
#include "vesk/screenparam/HexMapScreenParam.hpp"

#include "vesk/model/data/ChainBattleParam.hpp"

#include "vesk/data/Messages.hpp"

#include <gtest/gtest.h>

namespace vesk::screenparam {
namespace {

class CountingBundle final : public model::ITimelineBundle {
public:
    void dispose() override { ++disposals; }
    int disposals = 0;
};

TEST(HexMapScreenParamTest, HpIsThePartyMaximumOnlyAtPhaseZero)
{
    auto battle = std::make_shared<data::CmddChainBattleData>();
    battle->party = std::make_shared<data::CmddChainBattleParty>();
    battle->party->maxHp = 350;
    const auto hpAt = [&](int phase, std::shared_ptr<data::CmddChainBattleData> data) {
        return HexMapScreenParam(phase, "p", 1, "map", "bg", 0, 0, 0, std::move(data), nullptr, nullptr,
                                 nullptr)
            .hp;
    };
    EXPECT_EQ(hpAt(HexMapScreenParam::PHASE_INIT, battle), 350);
    EXPECT_EQ(hpAt(HexMapScreenParam::PHASE_BATTLE, battle), 0);
    // Missing battle data gives 0 at phase zero instead of failing.
    EXPECT_EQ(hpAt(HexMapScreenParam::PHASE_INIT, nullptr), 0);
}

TEST(HexMapScreenParamTest, DisposeReleasesTheBattleResourcesOnce)
{
    HexMapScreenParam param(1, "p", 1, "map", "bg", 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Disposing with no resources held must not use up the release: those set next are still let
    // go.
    param.dispose();
    auto bundle = std::make_shared<CountingBundle>();
    param.chainBattleParam = std::make_shared<model::ChainBattleParam>();
    param.chainBattleParam->timelineBundle = bundle;
    param.dispose();
    // A repeat must find nothing left to release, so the count stays at 1.
    param.dispose();
    EXPECT_EQ(bundle->disposals, 1);
    EXPECT_EQ(param.chainBattleParam, nullptr);
}

} // namespace
} // namespace vesk::screenparam
