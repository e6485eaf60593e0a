/*
 * Pins down how ObjectUtil compares, merges and copies values. Equality goes through IEquatable
 * where a type implements it, and otherwise through the value or, for shared pointers, the pointer
 * itself. The merge tests separate the call that changes its first argument from the one that
 * leaves it alone.
 */
#include "vesk/utils/ObjectUtil.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vesk::utils {
namespace {

struct Point : IEquatable {
    Point(int x_, int y_) : x(x_), y(y_) {}
    [[nodiscard]] bool equals(const IEquatable& other) const override
    {
        // The pointer form of dynamic_cast gives null for another type, so a foreign object
        // compares unequal instead of throwing.
        const auto* p = dynamic_cast<const Point*>(&other);
        return p && p->x == x && p->y == y;
    }
    int x;
    int y;
};

TEST(ObjectUtilTest, CheckEquality)
{
    EXPECT_TRUE(ObjectUtil::checkEquality<int>(std::nullopt, std::nullopt));
    EXPECT_FALSE(ObjectUtil::checkEquality<int>(1, std::nullopt));
    EXPECT_FALSE(ObjectUtil::checkEquality<int>(std::nullopt, 1));
    EXPECT_TRUE(ObjectUtil::checkEquality<int>(3, 3));
    EXPECT_TRUE(ObjectUtil::checkEquality<Point>(Point(1, 2), Point(1, 2)));
    EXPECT_FALSE(ObjectUtil::checkEquality<Point>(Point(1, 2), Point(2, 1)));

    const auto a = std::make_shared<Point>(1, 2);
    // Two separate objects are equal here because Point supplies equals.
    EXPECT_TRUE(ObjectUtil::checkEquality(a, std::make_shared<Point>(1, 2)));
    EXPECT_TRUE(ObjectUtil::checkEquality(std::shared_ptr<Point>(), std::shared_ptr<Point>()));
    EXPECT_FALSE(ObjectUtil::checkEquality(a, std::shared_ptr<Point>()));
    const auto s = std::make_shared<std::string>("x");
    EXPECT_TRUE(ObjectUtil::checkEquality(s, s));
    // std::string isn't IEquatable, so only the same pointer counts as equal, despite the equal
    // text.
    EXPECT_FALSE(ObjectUtil::checkEquality(s, std::make_shared<std::string>("x")));
}

TEST(ObjectUtilTest, MergeCloneAndMergeClone)
{
    using Map = std::map<std::string, int>;
    Map a{{"x", 1}, {"y", 2}};
    const Map b{{"y", 20}, {"z", 30}};
    // On a shared key the second map wins: "y" becomes 20.
    EXPECT_EQ(ObjectUtil::mergeClone(a, b), (Map{{"x", 1}, {"y", 20}, {"z", 30}}));
    EXPECT_EQ(a, (Map{{"x", 1}, {"y", 2}}));
    // merge writes into a and returns a reference to that same map, not to a copy.
    EXPECT_EQ(&ObjectUtil::merge(a, b), &a);
    EXPECT_EQ(a, (Map{{"x", 1}, {"y", 20}, {"z", 30}}));

    EXPECT_EQ(ObjectUtil::clone<Map>(nullptr), nullptr);
    const auto original = std::make_shared<const Map>(b);
    const auto copy = ObjectUtil::clone(original);
    ASSERT_NE(copy, nullptr);
    // A distinct object, so changing the copy can't affect the original.
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(*copy, b);
}

} // namespace
} // namespace vesk::utils
