/*
 * Checks the costume and still helpers: display texts, the rules that refuse a sale or a change of
 * clothes, the conversion of an instance id, and the grouping of still chapters. Refusals come
 * back as an optional text, where nullopt means allowed, but a bad instance id throws.
 */
#include "vesk/data/rules/CostumeRules.hpp"

#include "engine/app/ArgumentError.hpp"

#include <gtest/gtest.h>

namespace vesk::data {
namespace {

TEST(CostumeRulesTest, CountersUnitsAndStills)
{
    EXPECT_EQ(counterText(3, 5), "003/005");
    EXPECT_EQ(counterText(12, 999), "012/999");
    // Three digits are a minimum width, so longer numbers are not cut.
    EXPECT_EQ(counterText(1234, 300), "1234/300");
    EXPECT_EQ(itemUnit(std::nullopt), "個");
    EXPECT_EQ(itemUnit(std::string()), "個");
    EXPECT_EQ(itemUnit(std::string("枚")), "枚");
    CmddStillSelector still;
    EXPECT_FALSE(canOpenStill(still));
    // Having a date at all is what opens a still.
    still.dateGotten = engine::amf::Date{1.0};
    EXPECT_TRUE(canOpenStill(still));
}

TEST(CostumeRulesTest, SaleAndCost)
{
    CmddCostume costume;
    costume.name = "夏服";
    costume.sellingPrice = 120;
    EXPECT_EQ(saleRefusal(costume), std::nullopt);
    costume.isWorn = true;
    EXPECT_EQ(saleRefusal(costume), "着用中の衣装は売却できません。");
    // isWorn is still set, so this shows that the lock is reported ahead of wearing.
    costume.isLocked = true;
    EXPECT_EQ(saleRefusal(costume), "お気に入り設定した衣装は\n売却することが出来ません。");
    // The question is built from name and price even for this locked costume; it does not repeat
    // the refusal check.
    EXPECT_EQ(saleQuestion(costume),
              "「夏服」\nを本当に売却しますか？\n\nストーリー付の衣装は\nストーリーも一緒に消えて"
              "しまいます。\n\n売却額\u3000\u3000\u3000\u3000\u3000\u3000120G");
    EXPECT_EQ(saleDoneText(costume), "夏服\nを売却しました。");
    // Cost equal to the limit is allowed; one more is refused.
    EXPECT_EQ(costRefusal(30, 30), std::nullopt);
    EXPECT_EQ(costRefusal(31, 30), "コストオーバーしているため\n着せ替えることができません。");
}

TEST(CostumeRulesTest, SoldInstanceIdIsChecked)
{
    CmdDisposeCostume request;
    setInstanceId(request, 4294967295.0);
    EXPECT_EQ(request.instanceId, 4294967295u);
    setInstanceId(request, 0);
    EXPECT_EQ(request.instanceId, 0u);
    // The range must be checked before converting, because casting an out-of-range or NaN double
    // to an integer is undefined behaviour.
    for (const double bad : {4294967296.0, -1.0, 12.5, std::nan(""), 1e300}) {
        EXPECT_THROW(setInstanceId(request, bad), engine::ArgumentError) << bad;
    }
    // A refused value leaves the earlier id in place.
    EXPECT_EQ(request.instanceId, 0u);
}

TEST(CostumeRulesTest, EpiloguesFoldIntoOneEntryFirst)
{
    auto chapter = [](std::int32_t id, bool isNew) {
        auto c = std::make_shared<CmddStillChapterSelector>();
        c->id = id;
        c->isNew = isNew;
        return c;
    };
    // Ids 1005 and 1002 become characters 5 and 2, listed ascending, while plain chapters run from
    // 3 down to 1. The null entry is dropped, and one new epilogue marks the whole group as new.
    const auto entries = groupStillChapters(std::vector<std::shared_ptr<CmddStillChapterSelector>>{
        chapter(1, false), chapter(1005, true), chapter(3, false), chapter(1002, false), nullptr,
        chapter(2, true)});
    EXPECT_TRUE(entries.hasEpilogues);
    EXPECT_TRUE(entries.epiloguesNew);
    EXPECT_EQ(entries.epilogueCharacters, (std::vector<std::int32_t>{2, 5}));
    ASSERT_EQ(entries.chapters.size(), 3u);
    EXPECT_EQ(entries.chapters[0]->id, 3);
    EXPECT_EQ(entries.chapters[2]->id, 1);
    EXPECT_FALSE(groupStillChapters(std::nullopt).hasEpilogues);
}

} // namespace
} // namespace vesk::data
