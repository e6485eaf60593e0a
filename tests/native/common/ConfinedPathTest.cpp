/*
 * Checks the two ways of building a path that must stay under a base folder. join() takes plain
 * names and refuses any "." or ".." part, while joinWithin() resolves them against a folder inside
 * the base and refuses a result above it. Refusal is an empty optional.
 */
#include "native/common/ConfinedPath.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk::native {
namespace {

TEST(ConfinedPathTest, JoinsPlainNamesUnderTheBase)
{
    EXPECT_EQ(ConfinedPath::join("/base", "a/b.rqz"), "/base/a/b.rqz");
    // The base's own slash is not doubled, and two dots inside a longer name are not a step
    // upwards.
    EXPECT_EQ(ConfinedPath::join("/base/", "x..y.png"), "/base/x..y.png");
    EXPECT_EQ(ConfinedPath::join("/base", ".hidden"), "/base/.hidden");
    EXPECT_TRUE(ConfinedPath::isSafeName(std::string(255, 'a') + "/" + std::string(255, 'b')));
}

TEST(ConfinedPathTest, RefusesEveryNameThatCouldLeaveTheBase)
{
    using namespace std::string_literals;
    // The s suffix keeps the full length of "a\0b"; as a plain C string it would shrink to the
    // acceptable name "a".
    for (const std::string& name :
         {""s, "/etc/passwd"s, "../x"s, "a/../../x"s, "a/.."s, "./a"s, "a/./b"s, "a//b"s, "a/"s, "a\\b"s,
          "app:x.png"s, "file:///x"s, "http://host/x"s, "a/b:c"s, "a\0b"s, std::string(1025, 'a'),
          "a/" + std::string(256, 'b')}) {
        EXPECT_FALSE(ConfinedPath::join("/base", name).has_value()) << name;
        EXPECT_FALSE(ConfinedPath::isSafeName(name)) << name;
    }
}

TEST(ConfinedPathTest, JoinWithinResolvesDotsInsideTheBase)
{
    EXPECT_EQ(ConfinedPath::joinWithin("/res", "adv/scenario/a", "cast.ssae"),
              "/res/adv/scenario/a/cast.ssae");
    // The ".." removes "a" and the "." adds nothing, leaving adv/scenario/common.
    EXPECT_EQ(ConfinedPath::joinWithin("/res", "adv/scenario/a", "../common/./bg.png"),
              "/res/adv/scenario/common/bg.png");
    // Two steps up from adv/a land exactly on the base, which is still allowed; the third step in
    // the next test is refused.
    EXPECT_EQ(ConfinedPath::joinWithin("/res", "adv/a", "../../x/y"), "/res/x/y");
    EXPECT_EQ(ConfinedPath::joinWithin("/res", "", "a/../b"), "/res/b");
    EXPECT_EQ(ConfinedPath::joinWithin("", "adv", "../b"), "b");
}

TEST(ConfinedPathTest, JoinWithinRefusesWhatLeavesTheBaseAndTheOtherUnsafeForms)
{
    using namespace std::string_literals;
    for (const std::string& name : {""s, "../../../x"s, "../../.."s, "/etc/passwd"s, "a/../../../.."s,
                                    "a//b"s, "a/"s, "a\\b"s, "app:x.png"s, "file:///x"s, "http://host/x"s,
                                    "a\0b"s, std::string(1025, 'a'), "a/" + std::string(256, 'b')}) {
        EXPECT_FALSE(ConfinedPath::joinWithin("/res", "adv/a", name).has_value()) << name;
    }
    // The folder argument is held to the same limits as the name.
    EXPECT_FALSE(ConfinedPath::joinWithin("/res", "../adv", "x").has_value());
    EXPECT_FALSE(ConfinedPath::joinWithin("/res", "/adv", "x").has_value());
}

} // namespace
} // namespace vesk::native
