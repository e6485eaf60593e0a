#include "vesk/chainbattle/enum/ChainBattleTimerType.hpp"
#include "vesk/chainbattle/enum/ColorSphereType.hpp"
#include "vesk/chainbattle/enum/SpecialSphereType.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::chainbattle {
namespace {

// Every id of each enumeration maps to its one constant and name; the ids around them to none.
template <class T>
std::vector<std::string> namesOf(int last)
{
    std::vector<std::string> names;
    for (int id = 1; id <= last; ++id) {
        const T* value = T::fromId(id);
        EXPECT_NE(value, nullptr) << id;
        if (value) {
            EXPECT_EQ(value->id(), id);
            EXPECT_EQ(value, T::fromId(id)) << "one shared constant per id";
            names.push_back(value->name());
        }
    }
    for (const int outside : {0, last + 1, -1, 1000}) {
        EXPECT_EQ(T::fromId(outside), nullptr) << outside;
    }
    return names;
}

TEST(SphereAndTimerTypesTest, IdsNameTheirConstantsAndNothingElse)
{
    EXPECT_EQ(namesOf<ColorSphereType>(ColorSphereType::NUM_TYPES),
              (std::vector<std::string>{"red", "blue", "yellow", "pink", "purple", "green"}));
    EXPECT_EQ(namesOf<SpecialSphereType>(SpecialSphereType::NUM_TYPES),
              (std::vector<std::string>{"change", "fever", "heal", "time"}));
    EXPECT_EQ(namesOf<ChainBattleTimerType>(ChainBattleTimerType::NUM_TYPES),
              (std::vector<std::string>{"base", "limit", "fever", "point"}));
    EXPECT_EQ(ColorSphereType::fromId(4), &ColorSphereType::Pink);
    EXPECT_EQ(ChainBattleTimerType::fromId(2), &ChainBattleTimerType::Limit);
}

TEST(SphereAndTimerTypesTest, KindsFollowTheDataRulesTables)
{
    EXPECT_EQ(&ColorSphereType::of(data::SphereColour::Purple), &ColorSphereType::Purple);
    EXPECT_EQ(ColorSphereType::Green.colour(), data::SphereColour::Green);
    EXPECT_EQ(SpecialSphereType::of(data::SpecialSphere::Time), &SpecialSphereType::Time);
    EXPECT_EQ(SpecialSphereType::of(data::SpecialSphere::Change), &SpecialSphereType::Change);
    EXPECT_EQ(SpecialSphereType::of(data::SpecialSphere::None), nullptr);
}

} // namespace
} // namespace vesk::chainbattle
