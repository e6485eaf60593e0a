/*
 * Pins down how screen jumps are built and checked, and what the story records hold when little is
 * given to them. The builders turn an area or a story category into a URN, with the screen to
 * return to as an optional extra, and bad input is expected to throw an ArgumentError whose text
 * is compared exactly.
 */
#include "vesk/screenparam/ADVScreenParam.hpp"
#include "vesk/screenparam/ScreenJumpParam.hpp"
#include "vesk/screenparam/StoryScreenParam.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

namespace vesk::screenparam {
namespace {

TEST(ScreenJumpParamTest, Builders)
{
    const auto plain = ScreenJumpParam::buildForQuestArea(7);
    EXPECT_EQ(plain.urn(), "urn:quest:area:7");
    EXPECT_FALSE(plain.prevScreen());
    EXPECT_EQ(ScreenJumpParam::buildForQuestArea(7, "win").prevScreen(), "win");

    const std::pair<int, const char*> categories[] = {
        {1, "urn:adv:main"}, {2, "urn:adv:special"}, {3, "urn:adv:cloths"}, {4, "urn:adv:card"}};
    for (const auto& [category, urn] : categories) {
        EXPECT_EQ(ScreenJumpParam::buildForStoryCategory(category).urn(), urn);
    }
    // These are the nearest values on either side of the known categories 1 to 4.
    for (const int bad : {0, 5}) {
        try {
            (void)ScreenJumpParam::buildForStoryCategory(bad);
            // Reached only when nothing was thrown, so a silently accepted category fails the
            // test.
            ADD_FAILURE() << bad;
        } catch (const engine::ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown story category: " + std::to_string(bad));
        }
    }
}

TEST(ScreenJumpParamTest, ConstructionAndUrnCheck)
{
    try {
        ScreenJumpParam("");
        ADD_FAILURE();
    } catch (const engine::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "empty URN");
    }
    // An empty previous screen counts as none, the same as leaving it out.
    EXPECT_FALSE(ScreenJumpParam("urn:home", "").prevScreen());
    ScreenJumpParam shop("urn:shop:gacha");
    EXPECT_FALSE(shop.affiliationCode());
    shop.setAffiliationCode("banner7");
    EXPECT_EQ(shop.affiliationCode(), "banner7");

    // The prefix is case-sensitive and needs its colon, so "URN:home" and "urn" both fail; an
    // absent text is simply invalid, not an error.
    const std::pair<std::optional<std::string_view>, bool> urns[] = {
        {"urn:home", true}, {"URN:home", false}, {"home", false}, {std::nullopt, false}, {"urn", false}};
    for (const auto& [text, valid] : urns) {
        EXPECT_EQ(ScreenJumpParam::isValidUrn(text), valid) << text.value_or("null");
    }
}

TEST(ADVScreenParamTest, NoListsBecomeEmptyLists)
{
    // Absent lists must come out empty, so that readers can loop over them without a check.
    ADVScreenParam param("story_main/story_main_00/story_main_00", std::nullopt, std::nullopt,
                         "urn:adv:main");
    EXPECT_TRUE(param.sceneList.empty());
    EXPECT_TRUE(param.keyList.empty());
    EXPECT_FALSE(param.disableExitButton);
    EXPECT_TRUE(param.keyStockDic.empty());
    EXPECT_EQ(param.returnLink, "urn:adv:main");

    StoryScreenParam back;
    EXPECT_FALSE(back.screenJump);
    EXPECT_FALSE(back.popUpInfos);
}

} // namespace
} // namespace vesk::screenparam
