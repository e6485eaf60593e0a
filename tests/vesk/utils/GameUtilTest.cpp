#include "vesk/utils/GameUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>

namespace vesk::utils {
namespace {

class GameUtilTest : public ::testing::Test {
protected:
    void TearDown() override { GameUtil::setRandomSource({}); }
};

TEST_F(GameUtilTest, RandomFunctionsOverASeededSource)
{
    auto engine = std::make_shared<std::mt19937>(12345);
    GameUtil::setRandomSource([engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); });
    std::set<int> ids;
    std::set<int> small;
    for (int i = 0; i < 2000; ++i) {
        const int id = GameUtil::randomCharId(true);
        ids.insert(id);
        EXPECT_EQ(GameUtil::randomIntRange(1, 1), 1);
        EXPECT_EQ(GameUtil::randomInt(0), 0);
        small.insert(GameUtil::randomInt(3));
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(small, (std::set<int>{0, 1, 2}));
}

TEST_F(GameUtilTest, EdgesOfTheUnitInterval)
{
    double value = 0.0;
    GameUtil::setRandomSource([&] { return value; });
    EXPECT_EQ(GameUtil::randomInt(10), 0);
    EXPECT_EQ(GameUtil::randomIntRange(3, 5), 3);
    EXPECT_EQ(GameUtil::randomCharId(), 1);
    value = std::nextafter(1.0, 0.0);
    EXPECT_EQ(GameUtil::randomInt(10), 9);
    EXPECT_EQ(GameUtil::randomInt(2147483647), 2147483646);
    EXPECT_EQ(GameUtil::randomIntRange(3, 5), 5);
    EXPECT_EQ(GameUtil::randomCharId(), 6);
}

} // namespace
} // namespace vesk::utils
