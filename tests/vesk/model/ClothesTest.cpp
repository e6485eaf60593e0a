/*
 * Follows costume records from the wire to a worn outfit. A record becomes either one piece or a
 * set with an up and an under half, and CharClothes places these in slots by category and derives
 * the total cost and the effect names from them. Single pieces use positions one above their
 * category index, while position 9 means a set. The later tests cover error texts, the built-in
 * costume and the file paths made from image names.
 */
#include "vesk/model/ClothesService.hpp"
#include "vesk/model/data/CharClothes.hpp"
#include "vesk/model/data/ClothesItemSet.hpp"

#include "vesk/utils/AssetUtil.hpp"
#include "vesk/utils/GameUtil.hpp"

#include "vesk/model/CostumeFixtures.hpp"
#include "support/TempDirectory.hpp"

#include "engine/app/Error.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace vesk::model {
namespace {

using testing::costume;
using testing::CostumeSpec;

const CostumeSpec SET_A{
    .position = 9, .instanceId = 7, .cost = 30, .hp = 100, .attack = 20, .effects = {1, 2}};

// Catches engine::Error only, so another exception type fails the test by itself. An action that
// does not throw gives a text that matches no expected message.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Gives null when the record does not turn into a ClothesItem, so the spec should describe a
// single piece.
std::shared_ptr<ClothesItem> pieceOf(const CostumeSpec& spec)
{
    return std::dynamic_pointer_cast<ClothesItem>(ClothesSku::fromCmddCostume(*costume(spec)));
}

TEST(ClothesSkuTest, SetRecordPutsItsValuesOnTheUpHalfOnly)
{
    const auto sku = ClothesSku::fromCmddCostume(*costume(SET_A));
    ASSERT_TRUE(sku->isSetItem());
    // The static cast is valid only because isSetItem() was asserted just before.
    const auto& set = static_cast<const ClothesItemSet&>(*sku);
    EXPECT_EQ(set.category, ClothesItem::SET);
    EXPECT_EQ(set.path, "/common/image/clothes/cl_a_up");
    EXPECT_TRUE(set.isFavorite && set.isInUse);
    ASSERT_EQ(set.items.size(), 2u);
    const auto& up = *set.items[0];
    const auto& under = *set.items[1];
    // The up half carries the set's whole cost, stats, story and price, and the under half has
    // zeros. Adding up both slots therefore counts the set once: 30 + 0 = 30.
    EXPECT_EQ(std::tie(up.category, up.cost, up.hp, up.attack, up.hasStory, up.sellingPrice),
              std::make_tuple(0u, 30, 100, 20, true, 120u));
    EXPECT_EQ(up.assistEffects, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(
        std::tie(under.category, under.cost, under.hp, under.attack, under.hasStory, under.sellingPrice),
        std::make_tuple(1u, 0, 0, 0, false, 0u));
    EXPECT_TRUE(under.assistEffects.empty());
    EXPECT_EQ(under.path, "/common/image/clothes/cl_a_under");
    EXPECT_EQ(std::tie(under.name, under.iconPath, under.rarity, under.instanceId),
              std::tie(up.name, up.iconPath, up.rarity, up.instanceId));
    // The favourite and in-use marks stay on the set and are not handed down to its halves.
    EXPECT_FALSE(up.isFavorite || up.isInUse || under.isFavorite || under.isInUse);
}

TEST(ClothesSkuTest, PieceTakesEveryValueAndItsMarks)
{
    const auto piece = pieceOf({.position = 3, .cost = 4, .effects = {5}});
    ASSERT_TRUE(piece);
    EXPECT_FALSE(piece->isSetItem());
    EXPECT_EQ(piece->category, ClothesItem::HEAD);
    EXPECT_EQ(piece->smallIconPath, "cl_thumb");
    EXPECT_TRUE(piece->isFavorite && piece->isInUse);
    EXPECT_EQ(piece->getFullPath(), "/common/image/clothes/cl_a_up.rqz");
}

TEST(CharClothesTest, SetGivesTheSameOutfitByUpdateAndFromCostumeList)
{
    // One outfit is built by putting the set on and the other from a list of records; both must
    // give the same cost, effects and slots. Effects 1 and 2 map to the two texture names in that
    // order.
    auto byUpdate = CharClothes::empty();
    byUpdate->update(ClothesSku::fromCmddCostume(*costume(SET_A)));
    const auto byList = CharClothes::fromCostumeList(std::vector{costume(SET_A)});
    for (const auto& outfit : {byUpdate, byList}) {
        EXPECT_EQ(outfit->totalCost(), 30);
        EXPECT_EQ(outfit->effects(),
                  (std::vector<std::string>{"quest_item_tim_plus_2", "quest_item_gld_bon_2"}));
        ASSERT_TRUE(outfit->up() && outfit->under());
        EXPECT_EQ(outfit->under()->cost, 0);
        EXPECT_TRUE(outfit->containsInstanceId(7));
    }
    EXPECT_FALSE(byList->up()->isInUse || byList->up()->isFavorite);
}

TEST(CharClothesTest, PutOnRules)
{
    auto outfit = CharClothes::empty();
    outfit->update(ClothesSku::fromCmddCostume(*costume(SET_A)));
    const auto up = pieceOf({.position = 1, .instanceId = 20});
    outfit->update(up);
    EXPECT_EQ(outfit->up(), up);
    EXPECT_FALSE(outfit->hasItem(ClothesItem::UNDER)) << "replacing one half takes off the other";

    auto halves = CharClothes::empty();
    // Two separate pieces are worn first, so the set has to replace both: each slot ends up with
    // the set's instance id 7.
    halves->update(pieceOf({.position = 1, .instanceId = 21}));
    halves->update(pieceOf({.position = 2, .instanceId = 22}));
    halves->update(ClothesSku::fromCmddCostume(*costume(SET_A)));
    EXPECT_EQ(halves->up()->instanceId, 7);
    EXPECT_EQ(halves->under()->instanceId, 7);

    // The second record goes to the up slot only, so the set's under half stays on, whereas
    // update() above took it off.
    const auto listed = CharClothes::fromCostumeList(std::vector{costume(SET_A), costume({.position = 1})});
    EXPECT_TRUE(listed->hasItem(ClothesItem::UNDER)) << "the list places records without the take-off rule";
}

TEST(CharClothesTest, TakeOffAllEmptiesEverySlotAndClearsInUse)
{
    auto outfit = CharClothes::empty();
    std::vector<std::shared_ptr<ClothesItem>> pieces;
    for (const std::uint32_t position : {1u, 3u, 8u}) {
        // Multiplying by 10.0 makes the id a double; an unsigned variable in a braced initialiser
        // for a double field would be a narrowing conversion and would not compile.
        pieces.push_back(pieceOf({.position = position, .instanceId = position * 10.0}));
        outfit->update(pieces.back());
    }
    outfit->takeOffAll();
    EXPECT_TRUE(outfit->isEmpty());
    // Taking everything off empties the slots but keeps the list at its fixed length, because code
    // reaches slots by index.
    EXPECT_EQ(outfit->clothesList.size(), CharClothes::LIST_LENGTH);
    // The pieces are shared with the outfit, so the cleared mark shows on the pointers kept here.
    // They started as in use, since the record is marked as worn.
    for (const auto& piece : pieces) {
        EXPECT_FALSE(piece->isInUse);
    }
}

TEST(CharClothesTest, EffectCacheIsDroppedByUpdateButNotByDirectWrites)
{
    auto outfit = CharClothes::empty();
    outfit->update(pieceOf({.position = 1, .effects = {3}}));
    EXPECT_EQ(outfit->effects(), std::vector<std::string>{"quest_item_ex_up_2"});
    // The effects were cached by the call above. Writing a slot directly does not drop that cache,
    // so the answer still has one entry until update() runs.
    outfit->clothesList[2] = pieceOf({.position = 3, .effects = {4}});
    EXPECT_EQ(outfit->effects().size(), 1u);
    // Position 5 goes to slot index 4. The update drops the cache, and the new list follows slot
    // order, so it also picks up the piece written directly to index 2.
    outfit->update(pieceOf({.position = 5, .effects = {5}}));
    EXPECT_EQ(outfit->effects(),
              (std::vector<std::string>{"quest_item_ex_up_2", "quest_item_sph_up_2", "quest_item_itm_up_2"}));

    const auto copy = outfit->clone();
    copy->up()->isFavorite = true;
    EXPECT_TRUE(outfit->up()->isFavorite) << "a clone shares its pieces";
}

TEST(CharClothesTest, SlotQueriesAndConstruction)
{
    const auto outfit = CharClothes::empty();
    EXPECT_TRUE(outfit->isEmpty());
    // One above the "arm" category 7; asking for it gives null and false and does not throw.
    EXPECT_EQ(outfit->getItem(8), nullptr);
    EXPECT_FALSE(outfit->hasItem(8));
    EXPECT_EQ(ClothesService::categoryName2Id("up"), 0);
    EXPECT_EQ(ClothesService::categoryName2Id("arm"), 7);
    // A set fills two slots and has no slot of its own, so its name maps to -1.
    EXPECT_EQ(ClothesService::categoryName2Id("set"), -1);

    const auto hashed = CharClothes::withHash({{"face", ClothesItem::fromImagePath(3, "pclothes/cl_x_face")},
                                               {"tail", ClothesItem::fromImagePath(0, "cl_y")}});
    ASSERT_TRUE(hashed->face());
    EXPECT_TRUE(hashed->nonEmpty());
    // The name is the last part of the image path, while the path keeps the folder.
    EXPECT_EQ(hashed->face()->name, "cl_x_face");
    EXPECT_EQ(hashed->face()->path, "/common/image/clothes/pclothes/cl_x_face");
    EXPECT_EQ(hashed->face()->iconPath, "cl_001_s");
    // The price is unsigned, so this is the same -1 that the instance id uses for a piece made
    // from an image and not from a record.
    EXPECT_EQ(hashed->face()->sellingPrice, 0xFFFFFFFFu);
    EXPECT_EQ(hashed->face()->instanceId, -1);
}

TEST(ClothesServiceTest, MerithCostumeHoldsTwoFreePieces)
{
    // A fixed random value makes the result repeatable. The source is put back before the
    // assertions, because a failing ASSERT leaves the function early and would leak it into later
    // tests.
    utils::GameUtil::setRandomSource([] { return 0.5; });
    const auto outfit = ClothesService::getMerithCostume();
    utils::GameUtil::setRandomSource({});
    ASSERT_TRUE(outfit->up() && outfit->under());
    EXPECT_EQ(outfit->totalCost(), 0);
    EXPECT_EQ(outfit->up()->path, "/common/image/clothes/pclothes/cl_pclothes_ch06_01_up");
    EXPECT_EQ(outfit->up()->name, "[理人]ストライプジャケット");
    EXPECT_EQ(outfit->under()->name, "[理人]細身デニム");
    EXPECT_EQ(outfit->up()->instanceId, 5000);
    EXPECT_TRUE(outfit->effects().empty());
}

TEST(ClothesServiceTest, BadValuesFailWithTheirTexts)
{
    // Position 9 is valid for a record but has no single category, so the direct lookup refuses
    // it. The values 0 and 10 lie just outside the accepted positions.
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[] { (void)ClothesService::costumePosition2CategoryId(9); }, "Unknown CostumePosition: 9"},
        {[] { (void)ClothesSku::fromCmddCostume(*costume({.position = 10})); },
         "Unknown CostumePosition: 10"},
        {[] { (void)CharClothes::fromCostumeList(std::vector{costume({.position = 0})}); },
         "Unknown CostumePosition: 0"},
        {[] { (void)ClothesService::enumSpecialEffect2textureName(6); }, "Unknown SpecialEffect: 6"},
        {[] { (void)CharClothes(CharClothes::Slots(7)); }, "clothesList length is mismatch: 7"},
        {[] { (void)ClothesItem("n", "", "", "", 0, 1, 0, 0, 0, false, 1, 0).getFullPath(); },
         "path is null or empty"},
    };
    for (const auto& [action, text] : cases) {
        EXPECT_EQ(errorOf(action), text);
    }
    auto outfit = CharClothes::empty();
    // Putting on a piece with an unknown effect succeeds; the error appears only when effects()
    // turns the number into a name.
    outfit->update(pieceOf({.effects = {6}}));
    EXPECT_EQ(errorOf([&] { (void)outfit->effects(); }), "Unknown SpecialEffect: 6");
}

TEST(ClothesServiceTest, FilesStayInTheResourceDirectory)
{
    const vesk::testing::TempDirectory dir{"vesk-clothes"};
    // The directories must be set before the resource directory is initialised, and its path is
    // read only after that.
    utils::AssetUtil::setDirectories({dir.path(), dir.path(), std::nullopt, "1.0.0"});
    utils::AssetUtil::initNativeResDir();
    const std::string res = utils::AssetUtil::resDir();
    const auto iconOf = [](const std::string& icon) {
        return ClothesService::getIconFile(ClothesItem("n", "/p", icon, icon, 0, 1, 0, 0, 0, false, 1, 0));
    };
    EXPECT_EQ(iconOf("cl_101"), res + "/common/image/clothes/thumbnail_cl/cl_101.rqz");
    // A name that climbs up, holds a URL or a backslash, or starts at the root gives the refused
    // marker and not a path outside the resource directory.
    for (const std::string bad : {"../../etc/passwd", "http://host/x", "a\\b", "/abs"}) {
        EXPECT_EQ(iconOf(bad), utils::AssetUtil::REFUSED_FILE) << bad;
    }
    // The test puts no clothes file there, so the path comes from the names alone. The image name
    // of a record is checked in the same way as an icon name.
    EXPECT_EQ(pieceOf({})->getFullFile(), res + "/common/image/clothes/cl_a_up.rqz");
    EXPECT_EQ(pieceOf({.image1 = "../../x"})->getFullFile(), utils::AssetUtil::REFUSED_FILE);
}

} // namespace
} // namespace vesk::model
