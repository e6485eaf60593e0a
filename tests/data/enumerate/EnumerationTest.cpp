// The enumerations' texts, units, parts, link words, fallbacks and refusals.

#include "vesk/data/enumerate/ClosetTab.hpp"
#include "vesk/data/enumerate/CostumePosition.hpp"
#include "vesk/data/enumerate/FriendStatus.hpp"
#include "vesk/data/enumerate/ItemCategory.hpp"
#include "vesk/data/enumerate/Rarity.hpp"
#include "vesk/data/enumerate/ShopCategory.hpp"
#include "vesk/data/enumerate/ShopPriceType.hpp"
#include "vesk/data/enumerate/StoryCategory.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace vesk::data {
namespace {

TEST(EnumerationTest, SameNamesOfDifferentEnumerationsDoNotMix)
{
    // UP_UNDER_PAIR stands for 1 in one enumeration and 9 in the other, so a tab taken for a
    // position would pick the wrong one. The assertion stops the build rather than a test run.
    static_assert(!std::is_convertible_v<ClosetTab, CostumePosition>);
    EXPECT_EQ(static_cast<int>(ClosetTab::UP_UNDER_PAIR), 1);
    EXPECT_EQ(static_cast<int>(CostumePosition::UP_UNDER_PAIR), 9);
    EXPECT_EQ(static_cast<int>(Rarity::SUPER_RARE), 5);
}

TEST(EnumerationTest, StoryCategories)
{
    EXPECT_EQ(storyCategoryName(1), "本編");
    EXPECT_EQ(storyCategoryName(4), "カード");
    // Numbers outside the known range, here 5 and 0, get a placeholder name, while the URN word
    // lookup throws for the same 5.
    EXPECT_EQ(storyCategoryName(5), "(不明)");
    EXPECT_EQ(storyCategoryName(0), "(不明)");
    EXPECT_EQ(storyCategoryUrnWord(3), "cloths");
    EXPECT_THROW((void)storyCategoryUrnWord(5), engine::ArgumentError);
    try {
        (void)storyCategoryUrnWord(7);
    } catch (const engine::ArgumentError& error) {
        // what() returns a C string, so EXPECT_STREQ is needed to compare the characters and not
        // the pointers.
        EXPECT_STREQ(error.what(), "Unknown story category: 7");
    }
}

TEST(EnumerationTest, ItemCategoriesWithTheirUnits)
{
    struct Case {
        int category;
        std::string_view name;
        std::string_view unit;
    };
    // 0 and 15 give the error name with the unit 個, which JEWEL has too, so the unit alone does
    // not reveal a failed lookup.
    const Case cases[] = {{0, "エラー", "個"},       {1, "JEWEL", "個"},   {2, "GOLD", "G"},
                          {3, "FRIEND_POINT", "Pt"}, {4, "キー", "本"},    {11, "衣装", "着"},
                          {13, "スチル", "枚"},      {14, "カード", "枚"}, {15, "エラー", "個"}};
    for (const auto& c : cases) {
        EXPECT_EQ(itemCategoryName(c.category), c.name) << c.category;
        EXPECT_EQ(itemCategoryUnit(c.category), c.unit) << c.category;
    }
}

TEST(EnumerationTest, FriendStatusRefusals)
{
    // nullopt means the request may go ahead; 2 and 5 are separate states that share one refusal
    // text.
    EXPECT_EQ(friendRequestRefusal(0), std::nullopt);
    EXPECT_EQ(friendRequestRefusal(1), "既にフレンドになっています");
    EXPECT_EQ(friendRequestRefusal(2), "フレンド申請済です");
    EXPECT_EQ(friendRequestRefusal(3), std::nullopt);
    EXPECT_EQ(friendRequestRefusal(4), std::nullopt);
    EXPECT_EQ(friendRequestRefusal(5), "フレンド申請済です");
}

TEST(EnumerationTest, ShopCategories)
{
    EXPECT_EQ(shopButtonPart(1), "shop_jewel_btn");
    EXPECT_EQ(shopButtonPart(8), "shop_bag_btn");
    EXPECT_EQ(shopUrnWord(3), "sweet");
    // Category 6 is accepted but has no URN word, so it yields nullopt; 0 is no category at all
    // and throws below.
    EXPECT_EQ(shopUrnWord(6), std::nullopt);
    // The word differs from the enumerator's name, so neither can be derived from the other.
    EXPECT_EQ(shopCategoryOfUrnWord("power"), ShopCategory::ACTION);
    EXPECT_EQ(shopCategoryOfUrnWord(""), std::nullopt);
    EXPECT_EQ(shopCategoryOfUrnWord("cs"), std::nullopt);
    try {
        (void)shopButtonPart(9);
        // Without this line the test would pass if the call returned normally, because the catch
        // block would be skipped.
        ADD_FAILURE();
    } catch (const engine::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unknown shop category: 9");
    }
    EXPECT_THROW((void)shopUrnWord(0), engine::ArgumentError);
}

TEST(EnumerationTest, PriceTypesAndRarities)
{
    EXPECT_EQ(priceTypeLabel(1), "金額");
    EXPECT_EQ(priceTypeUnit(1), "円");
    EXPECT_EQ(priceTypeLabel(2), "ジュエル");
    EXPECT_EQ(priceTypeUnit(3), "G");
    // Unlike shop categories, unknown price types and rarities do not throw: they fall back to a
    // label, a unit or an empty short name.
    EXPECT_EQ(priceTypeLabel(4), "不明");
    EXPECT_EQ(priceTypeUnit(4), "個");
    EXPECT_EQ(rarityShortName(1), "N");
    EXPECT_EQ(rarityShortName(4), "HR");
    EXPECT_EQ(rarityShortName(6), "");
}

} // namespace
} // namespace vesk::data
